// AxisGridTest.cpp: the axis grid over parts and their groups on the test
// server: bars from a form description, default and stored bars through
// open, close and field changes, the layout locks, the edit rules and the
// write-back of edited text.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>

#include <QRegularExpression>

using namespace axisgrid_test;

namespace {

// Each test builds a form from description text with ReadForm, which sets Form, Parts and Grid,
// then opens the parts query and checks how the grid's bars follow it. ReadForm has to run before
// anything touches Grid or Parts, and the query stays closed until the test opens it. Layouts and
// refreshes are judged by counters in the test grid, usually as a difference from a value saved
// after set-up. Later tests write the form back to text and compare the grid's part. The text
// below gives three stored bars: one with a button, one whose field the query lacks, and a
// read-only one.
const char* StoredColumns = R"(    Columns = <
      item
        CellButtons = <
          item
            Style = ebsEllipsisEh
            HorzPlacement = ebhpLeftEh
            OnClick = GridColumns0CellButtons0Click
          end>
        FieldName = 's_name'
        Title.Caption = 'Наименование'
      end
      item
        FieldName = 'no_such_field'
      end
      item
        Alignment = taCenter
        FieldName = 'n_qty'
        ReadOnly = True
      end>
)";

// Adds nothing to the fixture but a suite name. SetUp drops and refills the tables for each test,
// so no test sees the rows of another.
class AxisGridTest : public AxisGridFormTest {};

// The middle bar names a field the query does not return. The field map must keep a null place for
// it, so that field index and bar index stay equal: n_qty remains at 2 and does not slide down to
// 1.
TEST_F(AxisGridTest, StoredBarsFromTheDescriptionStayAndMapSparsely)
{
  ReadForm(PartsForm(StoredColumns).c_str());
  ASSERT_EQ(Grid->AxisBars()->Count(), 3);
  EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
  TTestAxisBarEh* Name = Grid->Bar(0);
  EXPECT_EQ(Name->Title()->Caption(), QStringLiteral("Наименование"));
  ASSERT_EQ(Name->CellButtons()->Count(), 1);
  TCellButtonEh* Button = Name->CellButtons()->Items(0);
  EXPECT_EQ(Button->Style(), ebsEllipsisEh);
  EXPECT_EQ(Button->HorzPlacement(), ebhpLeftEh);
  // Stops the test here when the handler was not found, since the next lines call it.
  ASSERT_TRUE(bool(Button->OnClick)) << "bound by name to the form's handler";
  bool Handled = false;
  Button->OnClick(Button, Handled);
  EXPECT_EQ(Form->CellButtonClicks, 1);
  EXPECT_EQ(Grid->Bar(2)->Alignment(), taCenter);
  EXPECT_TRUE(Grid->Bar(2)->IsReadOnlyStored());

  Parts->Open();
  EXPECT_TRUE(Grid->DataLink()->SparseMap());
  EXPECT_EQ(Grid->FieldCount(), 3);
  EXPECT_EQ(Grid->Fields(0), Parts->FieldByName(QStringLiteral("s_name")));
  EXPECT_EQ(Grid->Fields(1), nullptr);
  EXPECT_FALSE(Grid->ValidFieldIndex(1));
  EXPECT_FALSE(Grid->DataLink()->DefaultFields());
  EXPECT_EQ(Grid->BarFields(), "s_name,no_such_field,n_qty") << "unbound stored bars stay";
  EXPECT_EQ(Grid->Bar(2)->Field(), Parts->FieldByName(QStringLiteral("n_qty")));

  Parts->Close();
  EXPECT_EQ(Grid->BarFields(), "s_name,no_such_field,n_qty");
  EXPECT_EQ(Grid->Bar(0)->Field(), nullptr) << "the closed dataset's fields are gone";
  // Reopening binds the bars again by field name. The field is looked up afresh for the
  // comparison, because a pointer taken before Close would be stale.
  Parts->Open();
  EXPECT_EQ(Grid->Bar(0)->Field(), Parts->FieldByName(QStringLiteral("s_name")));
}

// With no stored bars the grid makes its own, one for each visible field in query order. While the
// dataset is closed a single bar without a field name stands in, which is why the bar count is 1
// while the field count is 0.
TEST_F(AxisGridTest, DefaultBarsFollowTheDatasetFields)
{
  ReadForm(PartsForm("").c_str());
  EXPECT_EQ(Grid->AxisBars()->Count(), 1) << "one empty bar without data";
  EXPECT_EQ(Grid->RowCount(), 2);
  EXPECT_EQ(Grid->ColCount(), 2);
  EXPECT_EQ(Grid->FieldCount(), 0);

  Parts->Open();
  EXPECT_EQ(Grid->BarFields(), "id,s_name,n_qty,b_done,d_made,group_name");
  EXPECT_EQ(Grid->AxisBars()->State(), csDefault);
  EXPECT_FALSE(Grid->Bar(1)->Stored());
  EXPECT_EQ(Grid->Bar(1)->Field(), Parts->FieldByName(QStringLiteral("s_name")));

  // The test asks for no layout itself; the field's own change notice must reach the grid. Bar 1
  // is still s_name afterwards, because n_qty stood behind it.
  Parts->FieldByName(QStringLiteral("n_qty"))->SetVisible(false);
  EXPECT_EQ(Grid->BarFields(), "id,s_name,b_done,d_made,group_name") << "a hidden field loses its bar";

  // A default bar writes its caption and read-only state into its field.
  Grid->Bar(1)->Title()->SetCaption(QStringLiteral("Деталь"));
  EXPECT_EQ(Parts->FieldByName(QStringLiteral("s_name"))->DisplayLabel(), QStringLiteral("Деталь"));
  EXPECT_EQ(Grid->Bar(1)->Title()->Caption(), QStringLiteral("Деталь"));
  Grid->Bar(1)->SetReadOnly(true);
  EXPECT_TRUE(Parts->FieldByName(QStringLiteral("s_name"))->ReadOnly());
  // The value went into the field, so the bar must not also record it as its own.
  EXPECT_FALSE(Grid->Bar(1)->AssignedValues().Contains(cvReadOnly));

  Parts->Close();
  EXPECT_EQ(Grid->AxisBars()->Count(), 1) << "default bars go with the default fields";
  EXPECT_EQ(Grid->Bar(0)->FieldName(), QString());
  // The list includes n_qty again: it was hidden on a field object that went away with Close, and
  // the new field starts visible.
  Parts->Open();
  EXPECT_EQ(Grid->BarFields(), "id,s_name,n_qty,b_done,d_made,group_name");
}

// Adding one bar by hand to six default ones must leave just that bar and turn the state to
// customized, since default and stored bars do not mix.
TEST_F(AxisGridTest, StoredBarAfterDefaultBarsReplacesThem)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  ASSERT_EQ(Grid->AxisBars()->Count(), 6);
  Grid->AxisBars()->Add()->SetFieldName(QStringLiteral("group_name"));
  EXPECT_EQ(Grid->BarFields(), "group_name");
  EXPECT_EQ(Grid->AxisBars()->State(), csCustomized);
  EXPECT_EQ(Grid->Bar(0)->Field(), Parts->FieldByName(QStringLiteral("group_name")));

  Grid->AxisBars()->RebuildBars();
  EXPECT_EQ(Grid->BarFields(), "id,s_name,n_qty,b_done,d_made,group_name") << "one stored bar per field";
  EXPECT_TRUE(Grid->Bar(0)->Stored());
  // Going back to the default state only empties the collection. The default bars come with the
  // next layout, so the count is 0 here and the test asks for that layout itself.
  Grid->AxisBars()->SetState(csDefault);
  EXPECT_EQ(Grid->AxisBars()->Count(), 0);
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->BarFields(), "id,s_name,n_qty,b_done,d_made,group_name");
  EXPECT_FALSE(Grid->Bar(0)->Stored());
}

TEST_F(AxisGridTest, LayoutRunsOnceWhenTheLocksEnd)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  const int Start = Grid->LayoutCount;

  // Two nested locks with three requests inside: the inner end runs nothing, and the outer end
  // runs one layout, not three.
  Grid->BeginLayout();
  Grid->BeginLayout();
  for (int I = 0; I < 3; ++I)
    Grid->LayoutChanged();
  Grid->EndLayout();
  EXPECT_EQ(Grid->LayoutCount, Start) << "nothing until the outermost lock ends";
  Grid->EndLayout();
  EXPECT_EQ(Grid->LayoutCount, Start + 1);

  // The update lock gathers requests in the same way: two requests under it add one layout, from
  // Start + 1 to Start + 2.
  Grid->BeginUpdateLock();
  Grid->LayoutChanged();
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->LayoutCount, Start + 1);
  Grid->EndUpdateLock();
  EXPECT_EQ(Grid->LayoutCount, Start + 2) << "once at the last update lock";
  Grid->EndUpdateLock();
  EXPECT_EQ(Grid->UpdateLock(), 0) << "an extra end does not go below zero";
}

TEST_F(AxisGridTest, LocksCloseWhenTheLayoutRaises)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  // InternalLayout of the test grid now throws after counting the call, so the exception passes
  // through every lock the layout has taken.
  Grid->FailLayout = true;
  EXPECT_THROW(Grid->LayoutChanged(), std::runtime_error);
  EXPECT_EQ(Grid->LayoutLock(), 0);
  EXPECT_EQ(Grid->UpdateLock(), 0);
  // A count left above zero would keep the collection from passing on its later changes.
  EXPECT_EQ(Grid->AxisBars()->UpdateCount(), 0);
  EXPECT_FALSE(Grid->IsPaintLocked());
  Grid->FailLayout = false;
  // Hiding a field starts a layout by way of the dataset, which shows that no lock was left behind
  // to hold it back.
  Parts->FieldByName(QStringLiteral("id"))->SetVisible(false);
  EXPECT_EQ(Grid->BarFields(), "s_name,n_qty,b_done,d_made,group_name") << "later layouts still run";
}

TEST_F(AxisGridTest, DeferredLayoutIsQueuedOnce)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  // Showing the form and emptying the message queue first keeps layouts caused by the window
  // itself out of the count that starts below.
  Form->Show();
  Application->ProcessMessages();
  const int Start = Grid->LayoutCount;
  // Each round releases its locks at once but leaves the layout to a message. Two rounds must
  // share one message, so the count rises by 1 and not by 2.
  for (int I = 0; I < 2; ++I) {
    Grid->BeginLayout();
    Grid->EndLayoutDeferred();
  }
  EXPECT_EQ(Grid->LayoutLock(), 0);
  EXPECT_EQ(Grid->UpdateLock(), 0);
  EXPECT_EQ(Grid->LayoutCount, Start);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->LayoutCount, Start + 1);

  // A layout that runs first takes the queued message away.
  Grid->BeginLayout();
  Grid->EndLayoutDeferred();
  // This layout runs at once and makes Start + 2. Had the queued message survived, the next
  // ProcessMessages would bring Start + 3.
  Grid->LayoutChanged();
  Application->ProcessMessages();
  EXPECT_EQ(Grid->LayoutCount, Start + 2);
}

// A layout deferred inside someone else's update lock leaves that lock held.
TEST_F(AxisGridTest, DeferredLayoutKeepsAnOuterUpdateLock)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  Form->Show();
  Application->ProcessMessages();
  const int Start = Grid->LayoutCount;
  // The update lock stands at 1 before the layout lock is taken, and EndLayoutDeferred must bring
  // it back to 1, giving up only what BeginLayout added.
  Grid->BeginUpdateLock();
  Grid->BeginLayout();
  Grid->EndLayoutDeferred();
  EXPECT_EQ(Grid->LayoutLock(), 0);
  EXPECT_EQ(Grid->UpdateLock(), 1);
  EXPECT_EQ(Grid->LayoutCount, Start);
  Grid->EndUpdateLock();
  EXPECT_EQ(Grid->UpdateLock(), 0);
  Application->ProcessMessages();
  // The count is read after both the lock's end and the message queue, so it also shows that the
  // two do not each run a layout.
  EXPECT_EQ(Grid->LayoutCount, Start + 1) << "the queued layout runs once the lock is gone";
}

// Leaving the edit state, here by Cancel, must reach each bar with a null field, meaning the
// record as a whole. Null is also the starting value of LastRecordField, so the count check is
// what proves that a notice came.
TEST_F(AxisGridTest, PostFromEditTellsEveryBarButCancelledInsertDoesNot)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  Parts->Edit();
  Parts->Cancel();
  for (Integer I = 0; I < Grid->AxisBars()->Count(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_GE(Grid->Bar(I)->RecordDataChangedCount, 1);
    EXPECT_EQ(Grid->Bar(I)->LastRecordField, nullptr);
  }
  const int Before = Grid->Bar(0)->RecordDataChangedCount;
  Parts->Insert();
  Parts->Cancel();
  EXPECT_EQ(Grid->Bar(0)->RecordDataChangedCount, Before);
}

TEST_F(AxisGridTest, RemovedDataSourceLeavesTheGrid)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  // The form owns the source, and deleting it early takes it off the form's list, so the form does
  // not free it again. The grid must drop its pointer and fall back to the one empty bar.
  delete Find<TDataSource>(Form, "PartsSource");
  EXPECT_EQ(Grid->DataSource(), nullptr);
  EXPECT_EQ(Grid->AxisBars()->Count(), 1);
}

TEST_F(AxisGridTest, FieldsFreedWhileControlsAreDisabledAreForgotten)
{
  ReadForm(PartsForm(StoredColumns).c_str());
  Parts->Open();
  const int Start = Grid->LayoutCount;
  // Disabled controls hold back the layout, yet Close still frees the fields. The bars therefore
  // have to let go of them at once, without waiting for a layout.
  Parts->DisableControls();
  Parts->Close();
  EXPECT_EQ(Grid->Bar(0)->Field(), nullptr) << "no bar keeps a freed field";
  EXPECT_EQ(Grid->Bar(2)->Field(), nullptr);
  EXPECT_EQ(Grid->LayoutCount, Start) << "no layout while the controls are disabled";
  Parts->Open();
  // Enabling comes after reopening, so the grid catches up with the new fields in one go and binds
  // its bars to them.
  Parts->EnableControls();
  EXPECT_EQ(Grid->Bar(0)->Field(), Parts->FieldByName(QStringLiteral("s_name")));
}

TEST_F(AxisGridTest, ReadOnlyRefreshesDataButNotWhileReading)
{
  ReadForm(PartsForm("    ReadOnly = True\n").c_str());
  EXPECT_TRUE(Grid->ReadOnly());
  EXPECT_EQ(Grid->DataChangedCount, 0) << "not while the description is read";
  Parts->Open();
  // Saved after Open, because opening may refresh the data by itself.
  const int Before = Grid->DataChangedCount;
  Grid->SetReadOnly(false);
  EXPECT_EQ(Grid->DataChangedCount, Before + 1);
  Grid->SetReadOnly(false);
  EXPECT_EQ(Grid->DataChangedCount, Before + 1) << "unchanged";
}

// Which operations may change data, by allowed operations, dataset state and
// read-only flags. The grid's checks come before any edit state is entered.
// (A cell event's stated editor state: the inplace editor's tests.)
TEST_F(AxisGridTest, EditRules)
{
  ReadForm(PartsForm("").c_str());
  const TDBGridEhAllowedOperations All{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  struct Case {
    const char* Name;
    TDBGridEhAllowedOperations Allowed;
    bool Inserting;
    bool GridReadOnly;
    bool LinkReadOnly;
    // Expected from the allowed operations alone. The read-only flags play no part in it, so the
    // two read-only rows still expect true.
    bool ByAllowed;
    bool ModifyData;
    // The dataset's state once CanEditModifyData has been asked. That call is more than a
    // question: where editing is allowed it moves a browsing dataset to dsEdit.
    TDataSetState StateAfter;
  };
  const Case Cases[] = {
    {"all allowed", All, false, false, false, true, true, dsEdit},
    {"nothing allowed, browsing", {}, false, false, false, false, true, dsBrowse},
    {"nothing allowed, inserting", {}, true, false, false, true, true, dsInsert},
    {"insert only, browsing", {alopInsertEh}, false, false, false, false, true, dsBrowse},
    {"read-only grid", All, false, true, false, true, false, dsBrowse},
    {"read-only link", All, false, false, true, true, false, dsBrowse},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Parts->Open();
    // Column 1 is s_name, a field that can be changed, so only the flags of the row decide the
    // outcome. Each round sets all of them, and nothing carries over from the row before.
    Grid->SetSelectedIndex(1);
    Grid->SetAllowedOperations(C.Allowed);
    Grid->SetReadOnly(C.GridReadOnly);
    Grid->DataLink()->SetReadOnly(C.LinkReadOnly);
    if (C.Inserting)
      Parts->Insert();
    // Asked before CanEditModifyData, which may change the dataset state this answer depends on.
    EXPECT_EQ(Grid->CanEditByAllowedOperations(), C.ByAllowed);
    EXPECT_EQ(Grid->CanEditModifyData(), C.ModifyData);
    EXPECT_EQ(Parts->State(), C.StateAfter);
    // Modified only when the call succeeded with the dataset editing or inserting. With nothing
    // allowed while browsing, the call returns true but the state stays dsBrowse, so the link is
    // not modified.
    EXPECT_EQ(Grid->DataLink()->IsModified(), C.StateAfter != dsBrowse && C.ModifyData);
    Parts->Cancel();
    Parts->Close();
  }
}

TEST_F(AxisGridTest, BarsThatCannotChangeTheirValueKeepTheDatasetBrowsing)
{
  ReadForm(PartsForm(StoredColumns).c_str());
  Parts->Open();
  // Bar 2 is n_qty, read-only by the bar's own setting and not by its field. That is why the two
  // checks below give different answers.
  Grid->SetSelectedIndex(2);
  EXPECT_TRUE(Grid->CanEditModifyData()) << "the field itself can change";
  EXPECT_EQ(Parts->State(), dsBrowse) << "but the read-only bar does not start editing";
  Grid->SetSelectedIndex(1);
  EXPECT_FALSE(Grid->CanEditModifyData()) << "a bar without a field";
}

TEST_F(AxisGridTest, EditedTextIsWrittenIntoTheSelectedField)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  Grid->SetSelectedIndex(1);
  // Besides checking, this puts the dataset into the edit state, which writing the field needs.
  ASSERT_TRUE(Grid->CanEditModifyData());
  Grid->SetEditText(Grid->Col(), Grid->Row(), QStringLiteral("Болт М10"));
  Grid->UpdateData();
  EXPECT_EQ(Parts->FieldByName(QStringLiteral("s_name"))->AsString(), QStringLiteral("Болт М10"));
  // The width of s_name, declared varchar(40) in the test table.
  EXPECT_EQ(Grid->GetEditLimit(), 40);
  // The record was never posted, so Cancel brings back the name of the first part as the table
  // holds it.
  Parts->Cancel();
  EXPECT_EQ(Parts->FieldByName(QStringLiteral("s_name"))->AsString(), QStringLiteral("Болт М8"));
}

// What the window system sends the grid: the first pre-edit of an input
// method composing into it opens the editor; the desktop's colour change
// drops the cached button faces.
TEST_F(AxisGridTest, CompositionOpensTheEditorAndColourChangeDropsButtonFaces)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  Grid->SetOptions(Grid->Options() + TGridOptionsEh{goEditingEh});
  Form->Show();
  Grid->SetSelectedIndex(1);
  Grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_FALSE(Grid->EditorMode());
  // The focus may sit on a widget other than the grid's own, so the event goes to whichever one
  // has it. Qt delivers input method events only to widgets with the attribute checked below.
  QWidget* Target = QApplication::focusWidget();
  ASSERT_TRUE(Target);
  EXPECT_TRUE(Target->testAttribute(Qt::WA_InputMethodEnabled));
  QInputMethodEvent Start(QStringLiteral("ri"), {});
  QCoreApplication::sendEvent(Target, &Start);
  EXPECT_TRUE(Grid->EditorMode());
  Grid->HideEditor();

  // The cache switch is global, so its value is kept and put back at the end for other tests.
  const bool Was = UseButtonsBitmapCacheEh();
  SetUseButtonsBitmapCacheEh(true);
  TButtonBitmapInfoEh Key;
  Key.Size = TSize{16, 16};
  ButtonsBitmapCacheEh()->GetButtonBitmap(Key);
  // Without an entry in the cache first, the zero count after the theme change would prove
  // nothing.
  ASSERT_GT(ButtonsBitmapCacheEh()->Count(), 0);
  QEvent Theme(QEvent::ThemeChange);
  QCoreApplication::sendEvent(Grid->Widget(), &Theme);
  EXPECT_EQ(ButtonsBitmapCacheEh()->Count(), 0);
  SetUseButtonsBitmapCacheEh(Was);
}

// A layout asked for while the window is made waits for its end and runs once.
TEST_F(AxisGridTest, WindowIsMadeUnderTheUpdateLock)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  // Both start at -1, so the checks below fail if the callback never runs.
  Integer LockWhileMade = -1;
  int LaidOutWhileMade = -1;
  Grid->OnCreatingParams = [&] {
    LockWhileMade = Grid->UpdateLock();
    const int Before = Grid->LayoutCount;
    Grid->LayoutChanged();
    Grid->LayoutChanged();
    LaidOutWhileMade = Grid->LayoutCount - Before;
  };
  const int Start = Grid->LayoutCount;
  Grid->HandleNeeded();
  // The callback holds references to locals of this test, while the grid lives on until TearDown,
  // so it is cleared before they go.
  Grid->OnCreatingParams = nullptr;
  EXPECT_GE(LockWhileMade, 1);
  EXPECT_EQ(LaidOutWhileMade, 0) << "asked while the window is made, the layout waits";
  EXPECT_EQ(Grid->UpdateLock(), 0);
  EXPECT_GT(Grid->LayoutCount, Start) << "and runs once the window is there";
}

TEST_F(AxisGridTest, FieldValuesAsIntegers)
{
  ReadForm(PartsForm("").c_str());
  // Replaces the query of the form with one row of constants, one column for each kind of number.
  Parts->SQL()->SetText(QStringLiteral("select 3000000000.5::float8 as f, null::numeric(10,2) as b, 42::int4 as i,"
                                       " 5000000000::int8 as l, -7.9::float8 as g, 12.0::numeric(10,2) as n"));
  Parts->Open();
  struct Case {
    const char* Field;
    Integer Expected;
  };
  // The default -1 comes back for null and for values beyond 32 bits, such as 3000000000.5 and
  // 5000000000. Fractions are cut toward zero, so -7.9 gives -7 and not -8.
  const Case Cases[] = {{"f", -1}, {"b", -1}, {"i", 42}, {"l", -1}, {"g", -7}, {"n", 12}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Field);
    EXPECT_EQ(FieldAsIntegerDefEh(Parts->FieldByName(QString::fromLatin1(C.Field)), -1), C.Expected);
  }
}

TEST_F(AxisGridTest, DateTimeUnitsOfABar)
{
  ReadForm(PartsForm("").c_str());
  Parts->Open();
  TTestAxisBarEh* Made = Grid->Bar(4);
  ASSERT_EQ(Made->FieldName(), QStringLiteral("d_made"));
  EXPECT_EQ(GetBarDateTimeUnitsEh(Made), (TCalendarDateTimeUnitsEh{cdtuYearEh, cdtuMonthEh, cdtuDayEh}));
  // A display format takes precedence over the field's type: nn stands for minutes, so a date
  // field now yields hour and minute.
  Made->SetDisplayFormat(QStringLiteral("hh:nn"));
  EXPECT_EQ(GetBarDateTimeUnitsEh(Made), (TCalendarDateTimeUnitsEh{cdtuHourEh, cdtuMinuteEh}));
  EXPECT_EQ(GetBarDateTimeUnitsEh(Grid->Bar(1)), TCalendarDateTimeUnitsEh{});
}

// ---------------------------------------------------------------------------
// Form descriptions written and read again.

// The part of a written description that belongs to the grid.
QString GridPart(const QString& Text)
{
  const qsizetype From = Text.indexOf(QStringLiteral("  object Grid:"));
  // The closing line is matched with its exact two-space indent, so the deeper ends of bars and
  // buttons do not cut the part short. A missing start or end gives an empty string.
  const qsizetype To = From < 0 ? -1 : Text.indexOf(QStringLiteral("\n  end\n"), From);
  return To < 0 ? QString() : Text.mid(From, To - From);
}

TEST_F(AxisGridTest, DescriptionRoundTripKeepsOwnValuesAndWritesNoDefaults)
{
  ReadForm(PartsForm(StoredColumns).c_str());
  Grid->Bar(0)->SetColor(clMoneyGreen);
  Grid->Bar(0)->SetDropDownRows(12);
  Grid->Bar(2)->SetVisible(false);
  Grid->Bar(2)->SetIncrement(0.5);
  Grid->Border()->SetEdgeBorders(TEdgeBorders{ebLeft, ebBottom});
  const QString Text = WriteComponentToText(Form);
  const QString Part = GridPart(Text);
  ASSERT_FALSE(Part.isEmpty()) << Text.toStdString();
  // Columns is registered as not stored and the grid writes it itself. A second copy would mean
  // both ways had written it.
  EXPECT_EQ(Part.count(QStringLiteral("Columns = <")), 1) << Part.toStdString();
  for (const char* Written : {"DropDownRows = 12", "Visible = False", "Increment = 0.5", "Alignment = taCenter",
                              "ReadOnly = True", "OnClick = GridColumns0CellButtons0Click",
                              "Border.EdgeBorders = [ebLeft, ebBottom]"})
    EXPECT_TRUE(Part.contains(QString::fromLatin1(Written))) << Written;
  // Values at their defaults, and values that follow the grid, stay out.
  for (const char* Default : {"DropDownRows = 7", "Visible = True", "Increment = 1", "CaseInsensitiveTextSearch",
                              "NotInKeyListIndex", "ButtonStyle", "WordWrap", "Checkboxes", "TextEditing",
                              "EndEllipsis", "ToolTips", "Layout"})
    EXPECT_FALSE(Part.contains(QString::fromLatin1(Default))) << Default;
  EXPECT_TRUE(Part.contains(QRegularExpression(QStringLiteral("item\\s+FieldName = 'no_such_field'\\s+end"))))
    << "a bar of defaults keeps only its field name";

  auto* Again = new TPartsForm(Application, 0);
  std::unique_ptr<TPartsForm> Owned(Again);
  ReadComponentFromText(Text, Again);
  auto* Read = Find<TTestAxisGridEh>(Again, "Grid");
  ASSERT_EQ(Read->AxisBars()->Count(), 3);
  EXPECT_EQ(Read->AxisBars()->State(), csCustomized);
  EXPECT_EQ(Read->BarFields(), "s_name,no_such_field,n_qty");
  EXPECT_EQ(Read->Bar(0)->Color(), clMoneyGreen);
  EXPECT_EQ(Read->Bar(0)->DropDownRows(), 12);
  EXPECT_EQ(Read->Bar(0)->Title()->Caption(), QStringLiteral("Наименование"));
  ASSERT_EQ(Read->Bar(0)->CellButtons()->Count(), 1);
  bool Handled = false;
  // The form's handler ignores its sender, so null will do.
  Read->Bar(0)->CellButtons()->Items(0)->OnClick(nullptr, Handled);
  EXPECT_EQ(Again->CellButtonClicks, 1) << "bound to the new form's handler";
  // The bar was written with its field name only, so it owns no values after reading and its
  // colour follows the grid's.
  EXPECT_TRUE(Read->Bar(1)->AssignedValues().Empty());
  EXPECT_EQ(Read->Bar(1)->Color(), Read->Color());
  EXPECT_EQ(Read->Bar(2)->Alignment(), taCenter);
  EXPECT_TRUE(Read->Bar(2)->IsReadOnlyStored());
  EXPECT_FALSE(Read->Bar(2)->Visible());
  EXPECT_DOUBLE_EQ(Read->Bar(2)->Increment(), 0.5);
  EXPECT_EQ(Read->Border()->EdgeBorders(), (TEdgeBorders{ebLeft, ebBottom}));
  EXPECT_EQ(GridPart(WriteComponentToText(Again)), Part) << "written again word for word";
}

// A grid description without bars, with a designer's notes, or with a
// damaged value of its bars.
TEST_F(AxisGridTest, DescriptionsWithoutBarsWithDesignNotesOrDamagedBars)
{
  struct Case {
    const char* Name;
    std::string Columns;
    const char* Error;     // nullptr: reads
    const char* Fields;    // the bars once the parts are open
    // Looked at only in rows that read without an error; the others leave the loop earlier.
    TDBGridColumnsState State;
  };
  const Case Cases[] = {
    {"no bars", "", nullptr, "id,s_name,n_qty,b_done,d_made,group_name", csDefault},
    {"design notes skipped",
     "    DesignInfoCollection = <\n      item\n        Name = 'Layout1'\n        Size = 3\n      end>\n"
     "    Columns = <\n      item\n        FieldName = 'n_qty'\n      end>\n",
     nullptr, "n_qty", csCustomized},
    {"design notes of another kind", "    DesignInfoCollection = 'text'\n", nullptr,
     "id,s_name,n_qty,b_done,d_made,group_name", csDefault},
    {"bars not a collection", "    Columns = 5\n", "Error reading Grid.Columns", nullptr, csDefault},
    {"bar with an unknown property", "    Columns = <\n      item\n        Colour = clRed\n      end>\n",
     "Colour", nullptr, csDefault},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Error) {
      try {
        ReadForm(PartsForm(C.Columns).c_str());
        ADD_FAILURE() << "read without an error";
      } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains(QString::fromLatin1(C.Error))) << E.Message().toStdString();
      }
      // ReadForm sets Form before it reads the text, so a failed read leaves a half-built form
      // here. It is freed, and the pointer cleared so that TearDown does not free it again.
      delete Form;
      Form = nullptr;
      continue;
    }
    ReadForm(PartsForm(C.Columns).c_str());
    Parts->Open();
    EXPECT_EQ(Grid->BarFields(), C.Fields);
    EXPECT_EQ(Grid->AxisBars()->State(), C.State);
    const QString Part = GridPart(WriteComponentToText(Form));
    EXPECT_EQ(Part.contains(QStringLiteral("Columns")), C.State == csCustomized)
      << "default bars come from the dataset again: " << Part.toStdString();
    EXPECT_FALSE(Part.contains(QStringLiteral("DesignInfoCollection")));
    // The form goes before the next ReadForm, which replaces the connection its query still uses.
    delete Form;
    Form = nullptr;
  }
}

// An inherited form writes its grid's bars only where they differ from the
// ancestor's.
TEST_F(AxisGridTest, DescendantDescriptionHoldsBarsOnlyWhenTheyDiffer)
{
  ReadForm(PartsForm(StoredColumns).c_str());
  std::unique_ptr<TPartsForm> Ancestor(new TPartsForm(Application, 0));
  // The ancestor is read from the form's own text, so the two start out alike and any bars written
  // below come from a later change.
  ReadComponentFromText(WriteComponentToText(Form), Ancestor.get());
  auto Descendant = [&] {
    TMemoryStream Binary;
    Binary.WriteDescendent(Form, Ancestor.get());
    // Writing leaves the stream at its end; the conversion to text has to read from the start.
    Binary.SetPosition(0);
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    return QString::fromUtf8(Text.Bytes());
  };
  EXPECT_FALSE(Descendant().contains(QStringLiteral("Columns"))) << Descendant().toStdString();
  Grid->Bar(1)->SetColor(clYellow);
  const QString Changed = Descendant();
  EXPECT_TRUE(Changed.contains(QStringLiteral("Columns = <"))) << Changed.toStdString();
  // One changed colour brings out all three bars, because the collection is written whole or not
  // at all.
  EXPECT_EQ(Changed.count(QStringLiteral("FieldName = ")), 3) << "the bars as a whole: " << Changed.toStdString();
  // The form now has no bars of its own, but the ancestor has three. Leaving Columns out would say
  // that the two agree.
  Grid->AxisBars()->SetState(csDefault);
  EXPECT_TRUE(Descendant().contains(QStringLiteral("Columns = <"))) << "default bars where the ancestor has its own";
}

} // namespace
