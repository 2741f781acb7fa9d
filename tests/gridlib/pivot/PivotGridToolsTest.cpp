// PivotGridToolsTest.cpp: the pivot field tool box over a query of the test
// server: its lists mirror the data source, drops between and inside them
// change the layout (checked on the data source and on a rebuilt pivot), the
// values list's texts, the area lists' layout, a drag by the mouse, and the
// value-field dialog.
#include "gridlib/pivot/EditPivotFieldFormEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/pivot/PivotGridToolsEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/gridlib/pivot/PivotGridTestSupport.h"
#include "tests/gridlib/pivot/PivotSample.h"

#include "platform/data/ADODB.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dbgrid_test::ExecAll;
using dbgrid_test::GridSnapshot;
using dbgrid_test::OpenTestConnection;

namespace {

using pivotgridtest::Names;
using pivotgridtest::NamesOf;

// Reads the names the definitions carry, not the text a list shows, in collection order with
// duplicates kept; an empty collection gives an empty result.
Names ValueNames(TValueFieldsCollectionEh* V)
{
  Names N;
  for (Integer I = 0; I < V->Count(); ++I)
    N.push_back(V->Items(I)->PivotFieldName().toStdString());
  return N;
}

// Takes the text the list itself hands out, which follows a field's display name. ExpectLayout
// compares it with plain field names, so it only suits fields that have not been given another
// display name.
Names Entries(TCustomPivotGridFieldsEh* List)
{
  Names N;
  for (Integer I = 0; I < List->EntryCount(); ++I)
    N.push_back(List->EntryText(I).toStdString());
  return N;
}

// Gives a test its own table, query, pivot source and shown tool box, starting from rows region
// and city, column yr and value amount. Tests change the layout through DS or through Drop, then
// compare it with ExpectLayout.
class PivotGridToolsTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    // The table is dropped and rebuilt for each test, and must be filled before Query opens on it
    // further down. Its columns are the five entries the field list is expected to show.
    ExecAll({"drop table if exists pv_sales",
             "create table pv_sales (region varchar(20), city varchar(20), shop varchar(20), yr int4, amount int4)",
             "insert into pv_sales values ('Север', 'Мурманск', 'A', 2024, 10), ('Север', 'Мурманск', 'B', 2025, 5),"
             " ('Юг', 'Сочи', 'A', 2024, 7), ('Юг', 'Краснодар', 'C', 2025, 1)"});
    Db = OpenTestConnection();
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(QStringLiteral("select region, city, shop, yr, amount from pv_sales"));
    Query->Open();
    DS = NewSamplePivotSource(Application, Query.get());
    DS->LoadAndBuildPivotData();

    // Application owns the form and the form owns the tool box, so deleting Form in TearDown takes
    // Box with it.
    Form = new TForm(Application, 0);
    Form->SetBounds(50, 50, 300, 600);
    Box = new TPivotGridToolBoxEh(Form);
    Box->SetParent(Form);
    Box->SetAlign(alClient);
    // At this height the three area lists get 87, 88 and 87 pixels, which leaves room below the
    // few entries the tests drop on or after.
    Box->PivotDataPanel()->SetHeight(330);
    Box->SetPivotDataSource(DS);
    // The form has to be shown and its messages handled before a test runs: EntryPoint reads cell
    // rectangles, and the mouse test needs a real window handle.
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override
  {
    // Teardown runs from user to used: the form with the tool box, the pivot source, its query,
    // then the connection. DS may already be null here, when a test deleted it itself, and
    // deleting null does nothing.
    Form->Hide();
    Application->ProcessMessages();
    delete Form;
    delete DS;
    Query.reset();
    Db.reset();
    GuiTest::TearDown();
  }

  // Lets the case tables name a list by its kind, since a table entry can then be written without
  // a list pointer. A value outside the four kinds falls through to null.
  TCustomPivotGridFieldsEh* List(TPivotGridFieldsTypeEh Type) const
  {
    switch (Type) {
    case sgftFieldsListEh: return Box->FieldListGrid();
    case sgftRowFieldsEh: return Box->RowsListGrid();
    case sgftColFieldsEh: return Box->ColsListGrid();
    case sgftValueFieldsEh: return Box->ValsListGrid();
    }
    return nullptr;
  }
  // A point of a list's entry: its upper half, or the lower half of the
  // last entry for Index = the count (a drop after it).
  static TPoint EntryPoint(TCustomPivotGridFieldsEh* L, Integer Index)
  {
    // An empty list gives Last = 0, so Index 0 still asks for the first row's rectangle. With
    // three entries Last is 2: Index 1 gives a point 2 pixels under the top of entry 1, Index 3
    // one 2 pixels above the bottom of entry 2.
    const Integer Last = std::max(L->EntryCount() - 1, 0);
    // Entry numbers start at 0 from the first data row, so the offset turns them into grid rows.
    // Clamping to Last means an Index beyond the count lands at the same point as the count
    // itself.
    const TRect R = L->CalcCellRect(0, L->TopDataOffset() + std::min(Index, Last), true);
    return TPoint((R.Left + R.Right) / 2, Index > Last ? R.Bottom - 2 : R.Top + 2);
  }
  // Compares the whole shown text, so a renamed field is found by its display name only. The first
  // match wins, and -1 means there is none.
  static Integer IndexOfEntry(TCustomPivotGridFieldsEh* L, const char* Text)
  {
    for (Integer I = 0; I < L->EntryCount(); ++I)
      if (L->EntryText(I) == QString::fromUtf8(Text))
        return I;
    return -1;
  }
  // Drops the entry Text of From at At on To as the drag would: asked,
  // then dropped where it accepts. Answers the accept.
  bool Drop(TCustomPivotGridFieldsEh* From, const char* Text, TCustomPivotGridFieldsEh* To, TPoint At)
  {
    // The check does not stop the function: with a missing entry the drag goes on with both object
    // pointers null and only the name set, and the test is already marked as failed.
    const Integer I = IndexOfEntry(From, Text);
    EXPECT_GE(I, 0) << Text;
    TPivotGridDrabObj Obj(From);
    TObject* Entry = I >= 0 ? From->EntryObject(I) : nullptr;
    // An entry's object is either a field or a value definition. The casts sort it into the
    // matching member and leave the other null, so the target can tell what is being dragged.
    Obj.FPivotField = dynamic_cast<TPivotFieldEh*>(Entry);
    Obj.FPivotFieldValueInfo = dynamic_cast<TPivotFieldValueInfoEh*>(Entry);
    Obj.FPivotFieldName = QString::fromUtf8(Text);
    bool Accept = false;
    To->DragOver(&Obj, At.X, At.Y, dsDragEnter, Accept);
    // The leave call reports into a flag of its own, so it cannot overwrite the answer given on
    // entering.
    bool Ignored = false;
    To->DragOver(&Obj, At.X, At.Y, dsDragLeave, Ignored);
    // A refused drag never reaches DragDrop, so the layout then stays as it was. An exception from
    // DragDrop passes straight through to the caller, and no accept is returned.
    if (Accept)
      To->DragDrop(&Obj, At.X, At.Y);
    return Accept;
  }
  // The layout both as the data source holds it and as a new build uses it.
  void ExpectLayout(const Names& Rows, const Names& Cols, const Names& Values)
  {
    // The data source is checked first and the lists after it, so a failure shows whether the drop
    // itself or the refill of the tool box went wrong.
    EXPECT_EQ(NamesOf(DS->RowFields()), Rows);
    EXPECT_EQ(NamesOf(DS->ColumnFields()), Cols);
    EXPECT_EQ(ValueNames(DS->ValueFieldDefs()), Values);
    EXPECT_EQ(Entries(Box->RowsListGrid()), Rows) << "the list refilled";
    EXPECT_EQ(Entries(Box->ColsListGrid()), Cols);
    EXPECT_EQ(Entries(Box->ValsListGrid()), Values);
    // The actual lists belong to a build, so the pivot is built anew before they are read;
    // otherwise they would still describe the layout from before the drop.
    DS->BuildPivotData();
    EXPECT_EQ(NamesOf(DS->ActualRowFlds()), Rows);
    // With no column fields expected, what the build puts in their place is left unchecked.
    if (!Cols.empty()) {
      EXPECT_EQ(NamesOf(DS->ActualColFlds()), Cols);
    }
    if (!Values.empty()) {   // else the build counts rows
      EXPECT_EQ(ValueNames(DS->ActualValueFields()), Values);
    }
  }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
  TPivotDataSourceEh* DS = nullptr;
  TForm* Form = nullptr;
  TPivotGridToolBoxEh* Box = nullptr;
};

// Answers the value-field dialog once it is up.
void WhenDialogUp(std::function<void(TfEditPivotField*)> Answer)
{
  // The dialog call does not return until the dialog is closed, so the answer has to come from a
  // timer running inside the dialog's own event loop. Call this before opening the dialog; locals
  // the answer captures by reference stay alive because the caller is still waiting.
  auto* T = new QTimer(qApp);
  T->setInterval(10);
  QObject::connect(T, &QTimer::timeout, T, [T, Answer] {
    // Both conditions matter: there may be no form yet, or one that is not shown. In either case
    // the timer simply tries again 10 milliseconds later.
    TfEditPivotField* F = EditPivotFieldFormEh();
    if (!F || !F->Visible())
      return;
    // The timer stops before the answer runs, so events handled during a click cannot start a
    // second answer. It is deleted later rather than at once because this code is running in its
    // own handler, which also holds Answer.
    T->stop();
    T->deleteLater();
    Answer(F);
  });
  T->start();
}

} // namespace

TEST_F(PivotGridToolsTest, ListsMirrorTheDataSourceAndFollowItsChanges)
{
  EXPECT_EQ(Entries(Box->FieldListGrid()), (Names{"region", "city", "shop", "yr", "amount"}));
  EXPECT_EQ(Entries(Box->RowsListGrid()), (Names{"region", "city"}));
  EXPECT_EQ(Entries(Box->ColsListGrid()), Names{"yr"});
  EXPECT_EQ(Entries(Box->ValsListGrid()), Names{"amount"});
  EXPECT_EQ(Box->RowsLabel()->Caption(), QStringLiteral("Строки"));
  EXPECT_EQ(Box->ColsLabel()->Caption(), QStringLiteral("Столбцы"));
  EXPECT_EQ(Box->ValsLabel()->Caption(), QStringLiteral("Значения"));

  // The lists are read straight after the change, without a refresh call or message handling, so
  // the tool box must refill while the data source reports the change.
  DS->ColumnFields()->Add(QStringLiteral("shop"));
  EXPECT_EQ(Entries(Box->ColsListGrid()), (Names{"yr", "shop"}));
  DS->RowFields()->Delete(0);
  EXPECT_EQ(Entries(Box->RowsListGrid()), Names{"city"});
  // Only the display name changes. The column list still refers to shop but must show the new
  // text.
  DS->PivotFields()->FindFieldByName(QStringLiteral("shop"))->SetDisplayName(QStringLiteral("Магазин"));
  EXPECT_EQ(Entries(Box->ColsListGrid()), (Names{"yr", "Магазин"}));

  // A data source that goes leaves the tool box with empty lists.
  delete DS;
  // Cleared so that TearDown does not delete the source a second time.
  DS = nullptr;
  EXPECT_EQ(Box->PivotDataSource(), nullptr);
  EXPECT_EQ(Box->FieldListGrid()->EntryCount(), 0);
  EXPECT_EQ(Box->RowFields(), nullptr);
}

TEST_F(PivotGridToolsTest, DropsBetweenAndInsideTheLists)
{
  struct Case {
    const char* What;
    TPivotGridFieldsTypeEh From;
    const char* Entry;
    TPivotGridFieldsTypeEh To;
    Integer At;   // the entry the drop lands before (the count: after the last)
    bool Accepted;
    Names Rows, Cols, Values;
  };
  // Positions count the entries as they stand before the move. Taking region from {region, city}
  // to position 2 gives {city, region}, although only one entry is left once region is taken out.
  // Dropping region from the field list at the same position leaves the order alone, because the
  // field is already there.
  const Case Cases[] = {
    {"field list to rows between two entries", sgftFieldsListEh, "shop", sgftRowFieldsEh, 1, true,
     {"region", "shop", "city"}, {"yr"}, {"amount"}},
    {"a column field dropped on rows moves there", sgftColFieldsEh, "yr", sgftRowFieldsEh, 0, true,
     {"yr", "region", "city"}, {}, {"amount"}},
    {"a column field from the field list moves to rows too", sgftFieldsListEh, "yr", sgftRowFieldsEh, 2, true,
     {"region", "city", "yr"}, {}, {"amount"}},
    {"a columns entry dropped on the field list leaves the layout", sgftColFieldsEh, "yr", sgftFieldsListEh, 0,
     true, {"region", "city"}, {}, {"amount"}},
    {"a rows entry moved down", sgftRowFieldsEh, "region", sgftRowFieldsEh, 2, true, {"city", "region"}, {"yr"},
     {"amount"}},
    {"a rows entry moved up", sgftRowFieldsEh, "city", sgftRowFieldsEh, 0, true, {"city", "region"}, {"yr"},
     {"amount"}},
    {"a row field dropped on columns before the first", sgftRowFieldsEh, "city", sgftColFieldsEh, 0, true,
     {"region"}, {"city", "yr"}, {"amount"}},
    {"a field already in the rows is not inserted twice", sgftFieldsListEh, "region", sgftRowFieldsEh, 2, true,
     {"region", "city"}, {"yr"}, {"amount"}},
    {"a field already in the columns is not inserted twice", sgftFieldsListEh, "yr", sgftColFieldsEh, 0, true,
     {"region", "city"}, {"yr"}, {"amount"}},
    {"a field added to the values before the first", sgftFieldsListEh, "shop", sgftValueFieldsEh, 0, true,
     {"region", "city"}, {"yr"}, {"shop", "amount"}},
    {"a values entry cannot become a row field", sgftValueFieldsEh, "amount", sgftRowFieldsEh, 0, false,
     {"region", "city"}, {"yr"}, {"amount"}},
    {"a values entry dropped on the field list leaves the layout", sgftValueFieldsEh, "amount", sgftFieldsListEh, 0,
     true, {"region", "city"}, {"yr"}, {}},
    {"the field list onto itself changes nothing", sgftFieldsListEh, "region", sgftFieldsListEh, 0, true,
     {"region", "city"}, {"yr"}, {"amount"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Each case starts from the same layout, whatever the one before it left behind. The update
    // bracket groups the clearing and refilling into one change of the layout.
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Clear();
    DS->RowFields()->Add(QStringLiteral("region"));
    DS->RowFields()->Add(QStringLiteral("city"));
    DS->ColumnFields()->Clear();
    DS->ColumnFields()->Add(QStringLiteral("yr"));
    DS->ValueFieldDefs()->Clear();
    DS->ValueFieldDefs()->AddForPivotField(DS->PivotFields()->FindFieldByName(QStringLiteral("amount")), 0);
    DS->PivotDataStructEndUpdate();
    // The target point is worked out after the reset, since it depends on how many entries the
    // list holds at that moment.
    TCustomPivotGridFieldsEh* To = List(C.To);
    EXPECT_EQ(Drop(List(C.From), C.Entry, To, EntryPoint(To, C.At)), C.Accepted);
    ExpectLayout(C.Rows, C.Cols, C.Values);
  }
}

TEST_F(PivotGridToolsTest, MovesInsideTheValuesListAndBesideTheColumn)
{
  // The second argument is the position in the values: shop at 1 and yr at 2 follow amount at 0.
  DS->ValueFieldDefs()->AddForPivotField(DS->PivotFields()->FindFieldByName(QStringLiteral("shop")), 1);
  DS->ValueFieldDefs()->AddForPivotField(DS->PivotFields()->FindFieldByName(QStringLiteral("yr")), 2);
  ExpectLayout({"region", "city"}, {"yr"}, {"amount", "shop", "yr"});
  TCustomPivotGridFieldsEh* Vals = Box->ValsListGrid();
  // Position 3 equals the count, so the point lies in the lower half of the last entry and amount
  // goes to the end. The next drop, at 0, brings it back to the front and restores the order.
  EXPECT_TRUE(Drop(Vals, "amount", Vals, EntryPoint(Vals, 3)));
  ExpectLayout({"region", "city"}, {"yr"}, {"shop", "yr", "amount"});
  EXPECT_TRUE(Drop(Vals, "amount", Vals, EntryPoint(Vals, 0)));
  ExpectLayout({"region", "city"}, {"yr"}, {"amount", "shop", "yr"});

  // Below the last row counts as on it; beside the column nothing lands.
  TCustomPivotGridFieldsEh* Rows = Box->RowsListGrid();
  Integer Index = -1, Length = 0;
  TPoint Line;
  // The point lies 2 pixels above the bottom of the list, well below its two entries, and must
  // still give position 2, after the last. Length is that of the drop line, which spans the client
  // width.
  ASSERT_TRUE(Rows->CalcFieldListDropPos(5, Rows->ClientHeight() - 2, Index, Length, Line));
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(Length, Rows->ClientWidth());
  // Three pixels to the right of the client area the list must refuse, although the height matches
  // its first row.
  EXPECT_FALSE(Drop(Box->FieldListGrid(), "shop", Rows, TPoint(Rows->ClientWidth() + 3, 2)));
  ExpectLayout({"region", "city"}, {"yr"}, {"amount", "shop", "yr"});
}

TEST_F(PivotGridToolsTest, ValuesShowTheirFunctionAndUnknownNamesAreGrey)
{
  DS->ValueFieldDefs()->AddForPivotField(DS->PivotFields()->FindFieldByName(QStringLiteral("shop")), 1);
  DS->ValueFieldDefs()->Items(1)->SetSumFunction(svtCountDistinctEh);
  // A name without a matching pivot field is still kept in the rows, as entry 2 after region and
  // city, and should be told apart by its colour alone.
  DS->RowFields()->Add(QStringLiteral("nosuch"));
  struct Case {
    TCustomPivotGridFieldsEh* List;
    Integer Entry;
    String Text;
    TColor Color;
  };
  const Case Cases[] = {
    {Box->ValsListGrid(), 0, QStringLiteral("amount (Сумма)"), clWindowText},
    {Box->ValsListGrid(), 1, QStringLiteral("shop (Количество уникальных)"), clWindowText},
    {Box->RowsListGrid(), 0, QStringLiteral("region"), clWindowText},
    {Box->RowsListGrid(), 2, QStringLiteral("nosuch"), clGrayText},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    // The event is given no row and works on the table's current record, so that record is chosen
    // first. Record numbers start at 1 while entries start at 0.
    C.List->DataTable()->SetRecNo(C.Entry + 1);
    TFont Font;
    // The font starts in the normal text colour, so grey can only come from the event, and the
    // other cases show that it leaves known fields alone.
    Font.SetColor(clWindowText);
    TAxisColCellParamsEh Params;
    Params.SetFont(&Font);
    // The event starts from the plain entry text, such as "amount", and has to add the function's
    // name itself.
    Params.SetText(C.List->EntryText(C.Entry));
    C.List->GetColCellParamsEvent(C.List, false, &Params);
    EXPECT_EQ(Params.Text(), C.Text);
    EXPECT_EQ(Font.Color(), C.Color);
  }
  const QImage Shot = GridSnapshot(Box->ValsListGrid());
  gui_test::SaveImage(Shot, QStringLiteral("pivot-tools-values.png"));
  // The first entry's text reaches past the field's own name.
  bool InkFar = false;
  // Looks for one dark pixel, with a grey value below 100 of 255, from column 60 on and in the
  // upper rows only, and stops at the first. It proves something only while the bare name ends
  // before column 60.
  for (int X = 60; X < Shot.width() && !InkFar; ++X)
    for (int Y = 2; Y < 14 && !InkFar; ++Y)
      InkFar = qGray(Shot.pixel(X, Y)) < 100;
  EXPECT_TRUE(InkFar) << "the function's name is drawn";
}

TEST_F(PivotGridToolsTest, AreaListsShareTheFreeHeightInThirds)
{
  struct Case {
    Integer PanelHeight;
    Integer Rows, Cols, Vals;
  };
  // Labels of 13 (their font's height): free height = panel - 39 - 29, at
  // least 9.
  ASSERT_EQ(Box->RowsLabel()->Height(), 13);
  // A panel of 200 leaves 200 - 39 - 29 = 132, so 44 each. At 201 the spare pixel goes to the
  // columns, at 202 the two go to columns and values. At 60 the result would be negative, so the
  // minimum of 9 gives 3 each.
  const Case Cases[] = {{200, 44, 44, 44}, {201, 44, 45, 44}, {202, 44, 45, 45}, {60, 3, 3, 3}, {330, 87, 88, 87}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.PanelHeight);
    Box->PivotDataPanel()->SetHeight(C.PanelHeight);
    // The new height must have been worked through before positions are read.
    Application->ProcessMessages();
    // The expected numbers are worked out from the panel's full height, so they hold only if no
    // border takes part of it. The test stops here otherwise.
    ASSERT_EQ(Box->PivotDataPanel()->ClientHeight(), C.PanelHeight);
    EXPECT_EQ(Box->RowsListGrid()->Height(), C.Rows);
    EXPECT_EQ(Box->ColsListGrid()->Height(), C.Cols);
    EXPECT_EQ(Box->ValsListGrid()->Height(), C.Vals);
    EXPECT_EQ(Box->RowsLabel()->Top(), 5);
    EXPECT_EQ(Box->RowsListGrid()->Top(), 5 + 13 + 3);
    EXPECT_EQ(Box->ColsLabel()->Top(), Box->RowsListGrid()->Top() + C.Rows + 5);
    EXPECT_EQ(Box->ValsListGrid()->Top(), Box->ValsLabel()->Top() + 13 + 3);
    EXPECT_EQ(Box->ValsListGrid()->Width(), Box->PivotDataPanel()->Width() - 20);
    // The field list fills the rest, 10 pixels inside its panel.
    TWinControl* FieldPanel = Box->FieldListGrid()->Parent();
    // The two panels share the form's height with 3 pixels left between them, so a taller data
    // panel shrinks the field list by the same amount.
    EXPECT_EQ(FieldPanel->Height(), Box->ClientHeight() - C.PanelHeight - 3);
    EXPECT_EQ(Box->FieldListGrid()->BoundsRect(),
              TRect(10, 10, FieldPanel->ClientWidth() - 10, FieldPanel->ClientHeight() - 10));
  }
}

// The whole way a user takes: press on the field list, drag, release on the
// rows list; the drag shows the drop-to-garbage cursor over the field list.
TEST_F(PivotGridToolsTest, MouseDragFromTheFieldListOntoTheRows)
{
  QWindow* Window = Form->Widget()->windowHandle();
  // The simulated mouse acts on the window, not on a control, so a point in a list goes by way of
  // the screen into window coordinates.
  auto At = [Window](TControl* C, TPoint P) {
    const TPoint S = C->ClientToScreen(P);
    return Window->mapFromGlobal(QPoint(S.X, S.Y));
  };
  TCustomPivotGridFieldsEh* Fields = Box->FieldListGrid();
  TCustomPivotGridFieldsEh* Rows = Box->RowsListGrid();
  // Entry 2 of the field list is shop. The press alone starts no drag that is checked; the move to
  // entry 4 does, and it stays inside the same list so that the cursor there can be read.
  QTest::mousePress(Window, Qt::LeftButton, Qt::NoModifier, At(Fields, EntryPoint(Fields, 2)));
  QTest::mouseMove(Window, At(Fields, EntryPoint(Fields, 4)));
  ASSERT_TRUE(Fields->Dragging());
  EXPECT_EQ(CurrentDragCursor(), PivotDropToGarbageCursorEh());
  EXPECT_NE(PivotDropToGarbageCursorEh(), crDrag) << "the cursor image is in the program";
  // The upper half of rows entry 1 means before city, which is why the final layout is region,
  // shop, city.
  QTest::mouseMove(Window, At(Rows, EntryPoint(Rows, 1)));
  EXPECT_EQ(CurrentDragCursor(), crDrag);
  EXPECT_TRUE(GetGridMoveLineEh()->Visible()) << "the drop line marks the place";
  QTest::mouseRelease(Window, Qt::LeftButton, Qt::NoModifier, At(Rows, EntryPoint(Rows, 1)));
  EXPECT_FALSE(Fields->Dragging());
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  ExpectLayout({"region", "shop", "city"}, {"yr"}, {"amount"});
}

TEST_F(PivotGridToolsTest, DialogListsTheVisibleFunctionsAndWritesOnOk)
{
  TPivotFieldValueInfoEh* Info = DS->ValueFieldDefs()->Items(0);
  Info->SetSumFunction(svtMaxEh);
  Info->SetDisplayFormat(QStringLiteral("#,##0"));
  // The dialog decides both order and content: the set names four functions, but the list is
  // expected to hold sum, maximum and varp, in that order and without the custom one.
  const TPivotValueTypesEh Visible{svtVarpEh, svtMaxEh, svtSumEh, svtCustomEh};
  struct Seen {
    String Caption, FieldName;
    std::vector<String> Items;
    // Starts at -2 because -1 is a real answer, meaning nothing selected; -2 left at the end would
    // show that the dialog was never answered.
    Integer Selected = -2;
    bool Bold = false;
  } S;
  WhenDialogUp([&S](TfEditPivotField* F) {
    S.Caption = F->Caption();
    S.FieldName = F->lFieldName->Caption();
    S.Bold = F->lFieldName->Font()->Style().Contains(TFontStyle::fsBold);
    for (Integer I = 0; I < F->ListBox1->Count(); ++I)
      S.Items.push_back(F->ListBox1->Items()->Strings(I));
    S.Selected = F->ListBox1->ItemIndex();
    // Item 2 is varp in the offered list, while the dialog opened on maximum at 1, so OK has both
    // a new function and a new format to write.
    F->ListBox1->SetItemIndex(2);
    F->cbDisplayFormat->SetText(QStringLiteral("0.00"));
    F->bOk->Click();
  });
  EXPECT_TRUE(EditPivotFieldValueInfo(Info, Visible));
  EXPECT_EQ(S.Caption, QStringLiteral("Параметры поля значений"));
  EXPECT_EQ(S.FieldName, QStringLiteral("amount"));
  EXPECT_TRUE(S.Bold);
  EXPECT_EQ(S.Items, (std::vector<String>{QStringLiteral("Сумма"), QStringLiteral("Максимум"),
                                          GridLibLanguageConsts()->PivotSumFunctionVarp()}));
  EXPECT_EQ(S.Selected, 1) << "the definition's function";
  EXPECT_EQ(Info->SumFunction(), svtVarpEh);
  EXPECT_EQ(Info->DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_EQ(EditPivotFieldFormEh(), nullptr) << "the dialog is gone";
  // The tool box's values list shows the new function.
  EXPECT_EQ(Entries(Box->ValsListGrid()), Names{"amount"});
}

TEST_F(PivotGridToolsTest, DialogCancelOrNoChoiceLeavesTheDefinition)
{
  // Both cases work on this one definition, so the second relies on the first having left it
  // unchanged.
  TPivotFieldValueInfoEh* Info = DS->ValueFieldDefs()->Items(0);
  Info->SetSumFunction(svtAvgEh);
  Info->SetDisplayFormat(QStringLiteral("0.0"));
  struct Case {
    const char* What;
    TPivotValueTypesEh Visible;
    bool Ok;
    Integer Selected;   // the selection the dialog opens with
  };
  // With all functions offered, average is at position 2. With only sum and count offered nothing
  // is selected, and OK then has to act like cancel: it returns false and drops even the changed
  // format.
  const Case Cases[] = {{"cancel after a change", AllPivotValueTypesEh(), false, 2},
                        {"OK with the function not offered", TPivotValueTypesEh{svtSumEh, svtCountEh}, true, -1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Integer Selected = -2;
    WhenDialogUp([&Selected, &C](TfEditPivotField* F) {
      Selected = F->ListBox1->ItemIndex();
      F->cbDisplayFormat->SetText(QStringLiteral("changed"));
      if (C.Ok) {
        F->bOk->Click();
      } else {
        // Function and format are both changed before cancelling, so the test would notice either
        // of them being written.
        F->ListBox1->SetItemIndex(0);
        F->bCancel->Click();
      }
    });
    EXPECT_FALSE(EditPivotFieldValueInfo(Info, C.Visible));
    EXPECT_EQ(Selected, C.Selected);
    EXPECT_EQ(Info->SumFunction(), svtAvgEh);
    EXPECT_EQ(Info->DisplayFormat(), QStringLiteral("0.0"));
  }
}

// A consumer that raises when the layout's change is told at its end: the
// drop is done, the error reaches the caller, the program goes on.
TEST_F(PivotGridToolsTest, AConsumerRaisingAtTheEndOfADropPassesItsErrorOn)
{
  struct TRaising : IPivotDataSourceNotificationEh {
    Integer Told = 0;
    bool BuildDataProgress(TObject*, LongWord, Integer) override { return true; }
    void PivotFieldsChanged(TObject*) override {}
    void PivotDefinitionChanged(TObject*) override
    {
      // Counted before the throw, so the call is recorded even though it never returns normally.
      ++Told;
      throw Exception(QStringLiteral("раскладка не принята"));
    }
    void PivotDataChanged(TObject*) override {}
    void PivotDataStartChanging(TObject*) override {}
    void PivotDataChangeCanceled(TObject*) override {}
    void PivotDataFinishChanging(TObject*) override {}
  } Consumer;
  // The consumer is a local object, so it has to be unregistered before it goes out of scope. That
  // also happens before ExpectLayout, whose new build should run without it.
  DS->RegisterChanges(&Consumer);
  TCustomPivotGridFieldsEh* Rows = List(sgftRowFieldsEh);
  try {
    // The move takes yr out of the columns and puts it into the rows, two changes that must be
    // told as one. The throw leaves Drop before it can return, so the line after it runs only if
    // the error was swallowed.
    Drop(List(sgftColFieldsEh), "yr", Rows, EntryPoint(Rows, 0));
    ADD_FAILURE() << "the consumer's error was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("раскладка не принята"));
  }
  DS->UnRegisterChanges(&Consumer);
  EXPECT_EQ(Consumer.Told, 1) << "the layout is told once, at its end";
  // The drop stands in full in spite of the error: yr is in the rows, gone from the columns, and a
  // new build accepts the layout.
  ExpectLayout({"yr", "region", "city"}, {}, {"amount"});
}
