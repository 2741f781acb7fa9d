// AxisBarTest.cpp: bars of an axis grid without data: own values against
// the grid's defaults, copying, the kind of a bar, the collection's stream
// and names, and the shared routines.
#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/axisgrid/DBLookupUtilsEh.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace axisgrid_test;

namespace {

// Each test runs against a grid made afresh for it, with no dataset behind it, and works on bars
// added through the grid's own collection. The value tests move a setting on the grid, on its
// ColumnDefValues or on the bar, then compare three separate answers: the effective value,
// membership in AssignedValues (the bar has its own) and the Is...Stored result (it would be
// written out). Small descendants of the grid, the bar and the collection override factories or
// notifications, so that the tests can see which parts get made and in what order events arrive.
class AxisBarTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    TTestAxisGridEh::Register();
    Grid = new TTestAxisGridEh(nullptr);
  }
  void TearDown() override
  {
    // The grid goes before the base fixture is torn down, the reverse of SetUp, so it lives only
    // while that fixture is up. Image lists and data sources that name the grid as owner go with
    // it.
    delete Grid;
    GuiTest::TearDown();
  }
  TTestAxisBarEh* AddBar()
  {
    // The cast is unchecked. It holds because the test grid's collection makes TTestAxisBarEh
    // items; a fixture grid with another bar class would need another cast.
    return static_cast<TTestAxisBarEh*>(Grid->AxisBars()->Add());
  }
  TTestAxisGridEh* Grid = nullptr;
};

// A bar kind that brings its own cell buttons and lookup data.
class TOwnCellButtonsEh : public TCellButtonsEh {
  VELMORA_CLASS(TOwnCellButtonsEh)
public:
  using TCellButtonsEh::TCellButtonsEh;
};

class TOwnLookupDataEh : public TDBLookupDataEh {
  VELMORA_CLASS(TOwnLookupDataEh)
public:
  using TDBLookupDataEh::TDBLookupDataEh;
};

class TOwnPartsBarEh : public TTestAxisBarEh {
  VELMORA_CLASS(TOwnPartsBarEh)
public:
  using TTestAxisBarEh::TTestAxisBarEh;
protected:
  // Only the collection is of the descendant's type; its items stay plain TCellButtonEh.
  TCellButtonsEh* CreateCellButtons() override { return new TOwnCellButtonsEh(this, TCellButtonEh::StaticClass()); }
  TDBLookupDataEh* CreateLookupParams() override { return new TOwnLookupDataEh(this); }
};

class TOwnPartsGridEh : public TTestAxisGridEh {
public:
  // While the base constructor runs, a virtual call cannot reach this class's CreateAxisBars. The
  // bars are therefore made again here, where the override is in force.
  explicit TOwnPartsGridEh(TComponent* AOwner) : TTestAxisGridEh(AOwner) { RecreateAxisBars(); }
  // The class passed here decides what Add creates, so this is what brings the two factories of
  // TOwnPartsBarEh into play.
  TGridAxisBarsEh* CreateAxisBars() override { return new TGridAxisBarsEh(this, TOwnPartsBarEh::StaticClass()); }
};

// One flag of a bar that falls back to the grid's column defaults.
struct FlagCase {
  const char* Name;
  // The accessors are filled from plain member function pointers; std::function calls them with
  // the bar, or the defaults object, as the first argument.
  std::function<bool(TAxisBarEh*)> Get;
  std::function<void(TAxisBarEh*, bool)> Set;
  std::function<void(TAxisBarDefValuesEh*, bool)> SetDefault;
  // True only for a value that is the bar's own and also differs from the grid's current default.
  std::function<bool(TAxisBarEh*)> IsStored;
  // Whether giving the bar an own value that alters the effective one raises its ChangedCount.
  bool FiresChanged;
};

// A descendant's factories make the bar's parts, also for bars a form
// description adds; the parts work as the base's do.
TEST_F(AxisBarTest, DescendantFactoriesMakeTheBarsParts)
{
  TOwnPartsGridEh Own(nullptr);
  auto* Bar = static_cast<TAxisBarEh*>(Own.AxisBars()->Add());
  // A dynamic_cast is needed because the accessors return the base types; null would mean that the
  // base factory had been used.
  EXPECT_NE(dynamic_cast<TOwnCellButtonsEh*>(Bar->CellButtons()), nullptr);
  EXPECT_NE(dynamic_cast<TOwnLookupDataEh*>(Bar->LookupParams()), nullptr);
  TCellButtonEh* B = Bar->CellButtons()->Add();
  B->SetWidth(12);
  EXPECT_EQ(Bar->CellButtons()->Count(), 1);
}

// The base grid leaves the title font to its descendants: a bar's title
// cannot be made there, and the bar raises after joining the bars. It
// leaves them, and the grid's locks are open again.
TEST_F(AxisBarTest, ABarThatCannotBeMadeLeavesTheBarsAndTheLocksOpen)
{
  struct TCase {
    const char* Name;
    std::function<void(TCustomDBAxisGridEh&)> Act;
  };
  // Three ways into the same failure. In the second the caller adds no bar itself, yet the font
  // change must raise as well.
  const TCase Cases[] = {
    {"a bar added", [](TCustomDBAxisGridEh& G) { G.AxisBars()->Add(); }},
    {"the font changed", [](TCustomDBAxisGridEh& G) { G.Font()->SetSize(G.Font()->Size() + 2); }},
    {"a bar added inside a layout", [](TCustomDBAxisGridEh& G) {
       G.BeginLayout();
       // CancelLayout runs while the exception unwinds out of Act. Without it the test's own
       // BeginLayout would stay open and the LayoutLock check below would fail for the wrong
       // reason.
       ScopeExit End([&] { G.CancelLayout(); });
       G.AxisBars()->Add();
     }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new grid for each case, so a lock or a bar left by one case cannot show up in the next.
    TCustomDBAxisGridEh Base(nullptr);
    EXPECT_THROW(Case.Act(Base), Exception);
    // The failed bar must be gone and each counter back at zero: a lock left above zero would
    // outlive the exception.
    EXPECT_EQ(Base.AxisBars()->Count(), 0);
    EXPECT_EQ(Base.LayoutLock(), 0);
    EXPECT_EQ(Base.UpdateLock(), 0);
    EXPECT_EQ(Base.AxisBars()->UpdateCount(), 0);
  }
}

TEST_F(AxisBarTest, FlagsFollowTheGridDefaultsUntilOwnAndRestore)
{
  using B = TAxisBarEh;
  using D = TAxisBarDefValuesEh;
  // Columns: name, getter, setter, setter of the grid's default, stored test, change notice. Only
  // AlwaysShowEditButton, EndEllipsis and HighlightRequired are expected to report a change.
  const FlagCase Cases[] = {
    {"AlwaysShowEditButton", &B::AlwaysShowEditButton, &B::SetAlwaysShowEditButton, &D::SetAlwaysShowEditButton,
     &B::IsAlwaysShowEditButtonStored, true},
    {"AutoDropDown", &B::AutoDropDown, &B::SetAutoDropDown, &D::SetAutoDropDown, &B::IsAutoDropDownStored, false},
    {"DblClickNextVal", &B::DblClickNextVal, &B::SetDblClickNextVal, &D::SetDblClickNextVal,
     &B::IsDblClickNextValStored, false},
    {"DropDownShowTitles", &B::DropDownShowTitles, &B::SetDropDownShowTitles, &D::SetDropDownShowTitles,
     &B::IsDropDownShowTitlesStored, false},
    {"DropDownSizing", &B::DropDownSizing, &B::SetDropDownSizing, &D::SetDropDownSizing, &B::IsDropDownSizingStored,
     false},
    {"EndEllipsis", &B::EndEllipsis, &B::SetEndEllipsis, &D::SetEndEllipsis, &B::IsEndEllipsisStored, true},
    {"HighlightRequired", &B::HighlightRequired, &B::SetHighlightRequired, &D::SetHighlightRequired,
     &B::IsHighlightRequiredStored, true},
    {"ToolTips", &B::ToolTips, &B::SetToolTips, &D::SetToolTips, &B::IsToolTipsStored, false},
  };
  for (const FlagCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestAxisBarEh* Bar = AddBar();
    EXPECT_FALSE(C.Get(Bar));
    C.SetDefault(Grid->ColumnDefValues(), true);
    EXPECT_TRUE(C.Get(Bar)) << "the default comes from the grid";
    EXPECT_FALSE(C.IsStored(Bar));

    // Own but equal to the default: not written to the description.
    const int Before = Bar->ChangedCount;
    // The effective value is true before and after this call; only its origin moves from the grid
    // to the bar.
    C.Set(Bar, true);
    EXPECT_FALSE(C.IsStored(Bar));
    // Own and different: written.
    C.Set(Bar, false);
    EXPECT_FALSE(C.Get(Bar));
    EXPECT_TRUE(C.IsStored(Bar));
    // The count spans both Set calls, and only the second one flips the effective value, from true
    // to false. The check asks for at least one notice, not for an exact number.
    EXPECT_EQ(Bar->ChangedCount > Before, C.FiresChanged);

    // The default moving no longer moves the own value.
    C.SetDefault(Grid->ColumnDefValues(), false);
    EXPECT_FALSE(C.Get(Bar));
    // The step that tells the two apart: with the default at false, a bar still following the grid
    // would also read false. With the default back at true, only an own value can stay false.
    C.SetDefault(Grid->ColumnDefValues(), true);
    EXPECT_FALSE(C.Get(Bar));

    Bar->RestoreDefaults();
    EXPECT_TRUE(C.Get(Bar)) << "restored to the grid's default";
    EXPECT_FALSE(C.IsStored(Bar));
    // Puts the default back to false, so a case leaves nothing switched on in the shared grid for
    // the following ones.
    C.SetDefault(Grid->ColumnDefValues(), false);
  }
}

TEST_F(AxisBarTest, ColourFontAndReadOnlyDefaultToTheGrid)
{
  TTestAxisBarEh* Bar = AddBar();
  Grid->SetColor(clYellow);
  EXPECT_EQ(Bar->Color(), clYellow);
  Bar->SetColor(clYellow);
  // Being assigned and being stored are different things. Yellow set over a yellow grid is
  // assigned but not stored; once the grid turns aqua, the same untouched value differs from the
  // default and becomes stored.
  EXPECT_TRUE(Bar->AssignedValues().Contains(cvColor));
  EXPECT_FALSE(Bar->IsColorStored()) << "own but equal to the default";
  Grid->SetColor(clAqua);
  EXPECT_EQ(Bar->Color(), clYellow);
  EXPECT_TRUE(Bar->IsColorStored());

  Grid->Font()->SetSize(14);
  EXPECT_EQ(Bar->Font()->Size(), 14) << "the bar's font follows the grid's";
  EXPECT_FALSE(Bar->IsFontStored());
  // Changing one property makes the whole font own. Only the style is set here, yet the size stays
  // at the 14 taken from the grid when the grid's font goes to 9.
  Bar->Font()->SetStyle({fsBold});
  EXPECT_TRUE(Bar->IsFontStored()) << "a change of the font object makes it own";
  Grid->Font()->SetSize(9);
  EXPECT_EQ(Bar->Font()->Size(), 14);

  EXPECT_FALSE(Bar->ReadOnly());
  Grid->SetReadOnly(true);
  EXPECT_TRUE(Bar->ReadOnly());
  EXPECT_FALSE(Bar->IsReadOnlyStored());

  // Drops the own colour and font together, so the bar shows the grid's present values, aqua and
  // 9, not those it had when it was created.
  Bar->RestoreDefaults();
  EXPECT_EQ(Bar->Color(), clAqua);
  EXPECT_EQ(Bar->Font()->Size(), 9);
  EXPECT_TRUE(Bar->AssignedValues().Empty());
}

TEST_F(AxisBarTest, WordWrapIsOwnWithoutChangeWhenEqual)
{
  TTestAxisBarEh* Bar = AddBar();
  const int Before = Bar->ChangedCount;
  // Unlike the flags above, an own word wrap counts as stored even when it equals the value in
  // effect. No change is reported, since nothing visible differs.
  Bar->SetWordWrap(false);
  EXPECT_TRUE(Bar->IsWordWrapStored());
  EXPECT_EQ(Bar->ChangedCount, Before) << "same effective value";
  Bar->SetWordWrap(true);
  EXPECT_EQ(Bar->ChangedCount, Before + 1);
}

TEST_F(AxisBarTest, TitleValuesFollowTheTitleDefaults)
{
  TTestAxisBarEh* Bar = AddBar();
  Bar->SetFieldName(QStringLiteral("s_name"));
  TAxisBarTitleEh* Title = Bar->Title();
  EXPECT_EQ(Title->Caption(), QStringLiteral("s_name")) << "without a field: the field name";
  // The title's colour has two fallbacks: the grid's FixedColor at first, and the title defaults
  // once a colour is set there.
  EXPECT_EQ(Title->Color(), Grid->FixedColor());
  Grid->ColumnDefValues()->Title()->SetColor(clLime);
  Grid->ColumnDefValues()->Title()->SetAlignment(taCenter);
  EXPECT_EQ(Title->Color(), clLime);
  EXPECT_EQ(Title->Alignment(), taCenter);

  Title->SetCaption(QStringLiteral("Наименование"));
  Title->SetColor(clLime);
  EXPECT_TRUE(Title->IsCaptionStored());
  EXPECT_FALSE(Title->IsColorStored()) << "own but equal to the default";
  Title->SetToolTips(true);
  // The title keeps no set of its own: its assigned values are the cvTitle... members of the bar's
  // AssignedValues.
  EXPECT_TRUE(Bar->AssignedValues().Contains(cvTitleToolTips));

  Grid->TitleFont()->SetSize(15);
  EXPECT_EQ(Title->Font()->Size(), 15);
  Title->Font()->SetSize(8);
  EXPECT_TRUE(Title->IsFontStored());

  // Clears only what the title owned: the caption falls back to the field name and the font to the
  // grid's title font, size 15.
  Title->RestoreDefaults();
  EXPECT_EQ(Title->Caption(), QStringLiteral("s_name"));
  EXPECT_EQ(Title->Font()->Size(), 15);
  EXPECT_FALSE(Bar->AssignedValues().Contains(cvTitleCaption));
  EXPECT_FALSE(Bar->AssignedValues().Contains(cvTitleToolTips));
}

TEST_F(AxisBarTest, AssignCopiesDefaultsAsOwnValuesButKeepsColourDefault)
{
  // Set on the grid and not on the source bar, so the source has these values only by default.
  // That is what makes the copy's own values below worth checking.
  Grid->ColumnDefValues()->SetEndEllipsis(true);
  Grid->ColumnDefValues()->SetLayout(tlCenter);
  TTestAxisBarEh* Source = AddBar();
  Source->SetFieldName(QStringLiteral("n_qty"));
  Source->SetAlignment(taRightJustify);
  Source->Title()->SetCaption(QStringLiteral("Кол-во"));
  Source->PickList()->Add(QStringLiteral("один"));
  Source->SetVisible(false);

  TTestAxisBarEh* Target = AddBar();
  // An own colour that Assign must take away again, because the source has none.
  Target->SetColor(clRed);
  Target->Assign(Source);

  EXPECT_EQ(Target->FieldName(), QStringLiteral("n_qty"));
  EXPECT_EQ(Target->Alignment(), taRightJustify);
  EXPECT_EQ(Target->Title()->Caption(), QStringLiteral("Кол-во"));
  EXPECT_EQ(Target->PickList()->Text(), Source->PickList()->Text());
  EXPECT_FALSE(Target->Visible());
  EXPECT_FALSE(Target->AssignedValues().Contains(cvColor)) << "a default colour stays a default";
  EXPECT_EQ(Target->Color(), Grid->Color());
  // The source owns none of these nine values, yet the target owns them all after the copy. A
  // copied bar is thus cut off from later changes of these defaults, while its colour still
  // follows the grid.
  for (TAxisBarEhValue V : {cvEndEllipsis, cvAutoDropDown, cvAlwaysShowEditButton, cvWordWrap, cvToolTips,
                            cvDblClickNextVal, cvDropDownSizing, cvDropDownShowTitles, cvLayout}) {
    SCOPED_TRACE(int(V));
    EXPECT_TRUE(Target->AssignedValues().Contains(V)) << "copied through its setter";
  }
  Grid->ColumnDefValues()->SetEndEllipsis(false);
  EXPECT_TRUE(Target->EndEllipsis()) << "no longer follows the default";
  // The defaults object is no bar, and assigning it raises instead of being ignored.
  EXPECT_THROW(Target->Assign(Grid->ColumnDefValues()), EConvertError);
}

TEST_F(AxisBarTest, BarKindByTheFirstRuleThatHolds)
{
  // Both are owned by the grid, so they outlive every bar that refers to them in the cases below.
  auto* Images = new TImageList(Grid);
  auto* Source = new TDataSource(Grid);
  struct Case {
    const char* Name;
    std::function<void(TAxisBarEh*)> Setup;
    TAxisBarEhType Expected;
  };
  const Case Cases[] = {
    {"plain", [](TAxisBarEh*) {}, ctCommon},
    {"pick list", [](TAxisBarEh* B) { B->PickList()->Add(QStringLiteral("a")); }, ctPickList},
    {"key and pick list",
     [](TAxisBarEh* B) {
       B->PickList()->Add(QStringLiteral("Да"));
       B->KeyList()->Add(QStringLiteral("1"));
     },
     ctKeyPickList},
    {"image list", [&](TAxisBarEh* B) { B->SetImageList(Images); }, ctKeyImageList},
    {"image list with text and both lists",
     [&](TAxisBarEh* B) {
       B->SetImageList(Images);
       // With text shown beside the image and both lists filled, the lists decide the kind; the
       // image list alone gives ctKeyImageList.
       B->SetShowImageAndText(true);
       B->PickList()->Add(QStringLiteral("Да"));
       B->KeyList()->Add(QStringLiteral("1"));
     },
     ctKeyPickList},
    {"list source", [&](TAxisBarEh* B) { B->DropDownBox()->SetListSource(Source); }, ctDataList},
    {"check boxes over a list source",
     [&](TAxisBarEh* B) {
       B->DropDownBox()->SetListSource(Source);
       // Check boxes win over the list source, which alone would give ctDataList.
       B->SetCheckboxes(true);
     },
     ctCheckboxes},
    {"empty lists", [](TAxisBarEh* B) { B->PickList(); B->KeyList(); }, ctCommon},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTestAxisBarEh* Bar = AddBar();
    C.Setup(Bar);
    EXPECT_EQ(Bar->GetBarType(), C.Expected);
  }
}

TEST_F(AxisBarTest, EditorButtonHeightTakesTheSmallestCandidate)
{
  TTestAxisBarEh* Bar = AddBar();
  // The extra button of width 12 leaves the result at the grid's InplaceEditorButtonHeight.
  Bar->EditButtons()->Add()->SetWidth(12);
  EXPECT_EQ(Bar->CalcInplaceEditorButtonHeight(), Grid->InplaceEditorButtonHeight())
    << "the main button without a width counts 0";
  EXPECT_THROW(
    {
      TRect R;
      Bar->SetTextArea(R);
    },
    Exception);
}

TEST_F(AxisBarTest, NamesCarryTheIndexAndFollowMoves)
{
  for (const char* Name : {"id", "s_name", "NAME"})
    AddBar()->SetFieldName(QString::fromLatin1(Name));
  EXPECT_EQ(Grid->Bar(2)->GetBarName(), QStringLiteral("Column_2_NAME"));
  // The order goes from id, s_name, NAME to NAME, id, s_name. Names are built from the present
  // index, so Column_2_NAME stops matching at once and s_name is now bar 2.
  Grid->Bar(2)->SetIndex(0);
  EXPECT_EQ(Grid->AxisBars()->FindBarByName(QStringLiteral("Column_0_NAME")), Grid->Bar(0));
  EXPECT_EQ(Grid->AxisBars()->FindBarByName(QStringLiteral("Column_2_NAME")), nullptr);
  EXPECT_EQ(Grid->AxisBars()->FindBarByName(QStringLiteral("column_0_name")), nullptr) << "exact match only";
  EXPECT_EQ(Grid->FindFieldColumn(QStringLiteral("S_NAME")), Grid->Bar(2)) << "field names ignore case";
  // A search by bar name answers null when nothing matches; this call raises for an unknown field.
  EXPECT_THROW(Grid->GetFieldAxisBars(QStringLiteral("nothing")), EInvalidGridOperationEh);
}

TEST_F(AxisBarTest, StateFollowsTheFirstBar)
{
  EXPECT_EQ(Grid->AxisBars()->State(), csDefault);
  Grid->AxisBars()->AddDefaultBar();
  EXPECT_EQ(Grid->AxisBars()->State(), csDefault);
  // Going to csCustomized drops the default bar added above. Bars for fields would need a dataset,
  // so the collection ends up empty.
  Grid->AxisBars()->SetState(csCustomized);
  EXPECT_EQ(Grid->AxisBars()->Count(), 0) << "without a dataset nothing is added";
}

TEST_F(AxisBarTest, StreamOfThreeBarsReplacesFive)
{
  for (const char* Name : {"id", "s_name", "n_qty"})
    AddBar()->SetFieldName(QString::fromLatin1(Name));
  Grid->Bar(1)->Title()->SetCaption(QStringLiteral("Наименование"));
  Grid->Bar(1)->SetColor(clMoneyGreen);
  Grid->Bar(2)->SetVisible(false);
  // A nested collection with a non-default placement, to show that the stream carries a bar's
  // parts as well as its plain values.
  Grid->Bar(2)->CellButtons()->Add()->SetHorzPlacement(ebhpLeftEh);
  TMemoryStream Stream;
  Grid->AxisBars()->SaveToStream(&Stream);

  TTestAxisGridEh Other(nullptr);
  // Differs from the saving grid, so the checks below can tell a streamed value from a default of
  // the loading grid.
  Other.ColumnDefValues()->SetEndEllipsis(true);
  for (int I = 0; I < 5; ++I)
    Other.AxisBars()->Add()->SetFieldName(QStringLiteral("f%1").arg(I));
  // Saving leaves the position at the end of the data; loading reads from the current position.
  Stream.SetPosition(0);
  Other.AxisBars()->LoadFromStream(&Stream);

  ASSERT_EQ(Other.AxisBars()->Count(), 3);
  EXPECT_EQ(Other.BarFields(), "id,s_name,n_qty");
  EXPECT_EQ(Other.Bar(1)->Title()->Caption(), QStringLiteral("Наименование"));
  EXPECT_EQ(Other.Bar(1)->Color(), clMoneyGreen);
  EXPECT_FALSE(Other.Bar(2)->Visible());
  // ASSERT, because the next line reads item 0 and must not run on an empty collection.
  ASSERT_EQ(Other.Bar(2)->CellButtons()->Count(), 1);
  EXPECT_EQ(Other.Bar(2)->CellButtons()->Items(0)->HorzPlacement(), ebhpLeftEh);
  EXPECT_EQ(Other.Bar(0)->Color(), Other.Color()) << "not in the stream: the loading grid's default";
  EXPECT_TRUE(Other.Bar(0)->EndEllipsis());
  // Loading behaves like Assign here: the flag was not own in the saved bar, but it arrives as an
  // own value with the loading grid's default.
  EXPECT_TRUE(Other.Bar(0)->AssignedValues().Contains(cvEndEllipsis)) << "copied unconditionally";

  TMemoryStream Garbage;
  Garbage.WriteBuffer(QByteArray("not a stream of bars"));
  Garbage.SetPosition(0);
  // The bars are replaced only by a load that succeeds; the three from the good stream must still
  // be there.
  EXPECT_ANY_THROW(Other.AxisBars()->LoadFromStream(&Garbage));
  EXPECT_EQ(Other.AxisBars()->Count(), 3) << "a failed load leaves the bars";
}

// Records what the collection and the grid hear when a bar goes.
class TRecordingBarsEh : public TGridAxisBarsEh {
public:
  TRecordingBarsEh(TCustomDBAxisGridEh* Grid, QStringList* Log)
    : TGridAxisBarsEh(Grid, TTestAxisBarEh::StaticClass()), FLog(Log) {}
  void ItemRemovingOrMoving(TAxisBarEh* Item, Integer Kind) override
  {
    *FLog << QStringLiteral("%1 %2").arg(Item->FieldName()).arg(Kind);
  }
private:
  QStringList* FLog;
};

class TRecordingGridEh : public TTestAxisGridEh {
public:
  // CreateParts is called from the body because by then Log is constructed and the CreateAxisBars
  // override can be reached; the base constructor could do neither.
  TRecordingGridEh() : TTestAxisGridEh(nullptr) { CreateParts(); }
  TGridAxisBarsEh* CreateAxisBars() override { return new TRecordingBarsEh(this, &Log); }
  void AxisBarDeleting(TAxisBarEh* AxisBar) override { Log << QStringLiteral("deleting ") + AxisBar->FieldName(); }
  QStringList Log;
};

TEST_F(AxisBarTest, DeletingAndMovingAreReportedInOrder)
{
  TRecordingGridEh Recording;
  for (const char* Name : {"a", "b", "c"})
    Recording.AxisBars()->Add()->SetFieldName(QString::fromLatin1(Name));
  // Moves c to the front, giving c, a, b and the entry "c 2". Delete(1) therefore removes a, not
  // b, and gives "a 1", the grid's "deleting a" and "a 0". Only the start of the log is compared,
  // so further entries after these do no harm.
  Recording.Bar(2)->SetIndex(0);
  Recording.AxisBars()->Delete(1);
  // The grid hears of the bar as it leaves its collection, still whole.
  EXPECT_TRUE(Recording.Log.join(QLatin1Char(';')).startsWith(QStringLiteral("c 2;a 1;deleting a;a 0")))
    << Recording.Log.join(QLatin1Char(';')).toStdString();
}

TEST(AxisGridRoutines, LightenMixColour)
{
  struct Case {
    TColor C1, C2;
    bool Spread;
    int Channel;
  };
  // Black and white have equal channels, so a single number describes the expected grey. Spread
  // lifts it from 135 to 138 for black and from 237 to 255 for white.
  const Case Cases[] = {
    {clBlack, clBlack, false, 135}, {clBlack, clBlack, true, 138},
    {clWhite, clWhite, false, 237}, {clWhite, clWhite, true, 255},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Channel);
    EXPECT_EQ(LightenMixColorEh(C.C1, C.C2, C.Spread), RGBEh(Byte(C.Channel), Byte(C.Channel), Byte(C.Channel)));
  }
}

} // namespace

namespace {

// A bar's input method follows the grid's until it has its own; its own
// goes through a stream and a copy, and the main edit button's events are
// the bar's edit-button events.
TEST_F(AxisBarTest, ImeSettingsFollowTheGridUntilOwn)
{
  TTestAxisBarEh* Bar = AddBar();
  Bar->SetFieldName(QStringLiteral("s_name"));
  Grid->SetImeMode(imOpen);
  Grid->SetImeName(QStringLiteral("Русская"));
  EXPECT_EQ(Bar->ImeMode(), imOpen);
  EXPECT_EQ(Bar->ImeName(), QStringLiteral("Русская"));
  EXPECT_FALSE(Bar->IsImeModeStored());
  // From here on the bar has its own mode, so the later imDisable on the grid must not reach it.
  Bar->SetImeMode(imClose);
  Bar->SetImeName(QStringLiteral("Латинская"));
  Grid->SetImeMode(imDisable);
  EXPECT_EQ(Bar->ImeMode(), imClose) << "its own now";
  EXPECT_TRUE(Bar->IsImeModeStored() && Bar->IsImeNameStored());
  TMemoryStream Stream;
  Grid->AxisBars()->SaveToStream(&Stream);
  // This grid is given no input method settings, so the values read back can only come from the
  // stream.
  TTestAxisGridEh Other(nullptr);
  Stream.SetPosition(0);
  Other.AxisBars()->LoadFromStream(&Stream);
  ASSERT_EQ(Other.AxisBars()->Count(), 1);
  EXPECT_EQ(Other.Bar(0)->ImeMode(), imClose);
  EXPECT_EQ(Other.Bar(0)->ImeName(), QStringLiteral("Латинская"));

  bool Clicked = false;
  // OnEditButtonClick gives access to the main edit button's OnClick rather than a second handler,
  // as the next check shows.
  Bar->OnEditButtonClick() = [&](TObject*, bool&) { Clicked = true; };
  EXPECT_TRUE(bool(Bar->EditButton()->OnClick));
  TTestAxisBarEh* Copy = AddBar();
  Copy->Assign(Bar);
  EXPECT_EQ(Copy->ImeMode(), imClose);
  ASSERT_TRUE(bool(Copy->OnEditButtonClick()));
  bool Handled = false;
  // The copy received the handler itself: calling it sets the same Clicked flag that the lambda
  // captured by reference.
  Copy->OnEditButtonClick()(Copy->EditButton(), Handled);
  EXPECT_TRUE(Clicked);
}

// The bar hears its image list change; either may go first.
TEST_F(AxisBarTest, ImageListChangesReachTheBarWhicheverGoesFirst)
{
  for (bool ListFirst : {true, false}) {
    SCOPED_TRACE(ListFirst ? "list freed first" : "bar freed first");
    auto* Images = new TImageList(nullptr);
    TTestAxisBarEh* Bar = AddBar();
    Bar->SetImageList(Images);
    TBitmap Bitmap(16, 16);
    // Changes the list while the bar is attached, so the notice runs with both alive before either
    // is freed.
    Images->Add(&Bitmap, nullptr);
    if (ListFirst) {
      delete Images;
      EXPECT_EQ(Bar->ImageList(), nullptr) << "the grid lets the freed list go";
      delete Bar;
    } else {
      delete Bar;
      // A change after the bar is gone: the list must no longer hold the bar among those it
      // notifies, or this call would reach freed memory.
      Images->Add(&Bitmap, nullptr);
      delete Images;
    }
  }
}

} // namespace
