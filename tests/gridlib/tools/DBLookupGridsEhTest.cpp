// DBLookupGridsEhTest.cpp: the lookup grid over warehouses of the test
// server: the row of the current key marked, keys and the special row,
// incremental search, whole-row sizing, errors; the popup box's grip.
#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "tests/gridlib/tools/LookupTestSupport.h"

#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <set>
#include <utility>

using namespace lookup_test;

namespace {

// Each test starts with a lookup grid whose list source is WarehouseSource, whose key is the field
// id, and whose two list fields, parted by a semicolon, give two columns. Tests that need another
// grid hide this one first. The grid is created with Form as its owner, so the tests do not delete
// it.
class DBLookupGrid : public LookupFormTest {
protected:
  void SetUp() override
  {
    LookupFormTest::SetUp();
    Grid = new TDBLookupGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 300, 200);
    Grid->SetListSource(WarehouseSource.get());
    Grid->SetKeyField(S("id"));
    Grid->SetListField(S("s_caption;s_city"));
    // The form is shown before the grid asks for the focus, since a control on a hidden form
    // cannot take it. The message pump then lets pending work finish before the test body begins.
    ShowForm();
    Grid->SetFocus();
    Application->ProcessMessages();
  }
  // The key is compared as text, so numeric keys and a null key, which becomes an empty string, go
  // through the same check.
  String Key() { return VarToStr(Grid->KeyValue()); }
  // The colour in the middle of the first column's cell of data row Row.
  QColor CellColor(Integer Row)
  {
    // Row counts from 0 at the first data row, and TopDataOffset skips the rows above it. The
    // sample point lies two pixels inside the left edge at mid height: a cell with Left 10, Top 20
    // and Bottom 40 is read at (12, 30).
    const TRect R = Grid->CellRect(0, Grid->TopDataOffset() + Row, false);
    const QImage Image = Grid->Widget()->grab().toImage();
    return Image.pixelColor(R.Left + 2, (R.Top + R.Bottom) / 2);
  }

  TDBLookupGridEh* Grid = nullptr;
};

TEST_F(DBLookupGrid, MarksTheRowOfTheKey)
{
  EXPECT_EQ(Grid->Columns()->Count(), 2);
  Grid->SetKeyValue(Variant(3));
  Application->ProcessMessages();
  EXPECT_TRUE(Grid->KeyRowVisible());
  EXPECT_EQ(Grid->SelectedItem(), S("Склад готовой продукции"));
  // Setting the key also moves the list dataset to that record, so code reading Warehouses sees
  // the chosen row.
  EXPECT_EQ(Warehouses->FieldByName(S("id"))->AsInteger(), 3);
  // ColorToRGB resolves the system colour to a number with red in the lowest byte, then green,
  // then blue. So 0x00D77800 is split into red 0, green 120 and blue 215, the order fromRgb
  // expects.
  const QColor Highlight = QColor::fromRgb(ColorToRGB(clHighlight) & 0xFF, (ColorToRGB(clHighlight) >> 8) & 0xFF,
                                           (ColorToRGB(clHighlight) >> 16) & 0xFF);
  // Key 3 sits in data row 2, because the keys start at 1 and the rows at 0. Row 1 is read as
  // well, to show that the highlight does not spill onto a neighbour.
  EXPECT_EQ(CellColor(2), Highlight);
  EXPECT_NE(CellColor(1), Highlight);
  Grid->Widget()->grab().save(gui_test::OutputDir() + S("/lookup_grid_key_row.png"));
  // A key not in the list marks nothing and selects nothing.
  Grid->SetKeyValue(Variant(999));
  Application->ProcessMessages();
  EXPECT_FALSE(Grid->KeyRowVisible());
  EXPECT_EQ(Grid->SelectedItem(), S(""));
  EXPECT_NE(CellColor(0), Highlight);
}

// The key's row, and only it, passes through the highlight step with its
// cells' columns and texts.
TEST_F(DBLookupGrid, KeyRowCellsPassThroughTheHighlightStep)
{
  // The override records what the painting passes in and then calls the inherited step, so the
  // grid still paints as usual. Sets are used because a cell may be painted more than once before
  // the checks.
  struct TTracedLookupGrid : TDBLookupGridEh {
    using TDBLookupGridEh::TDBLookupGridEh;
    std::set<std::pair<Integer, String>> Cells;
    std::set<Integer> Rows;
    void HighlightLookupGridCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& Background,
                                      TGridDrawState State, const String& Text, bool Highlight) override
    {
      EXPECT_TRUE(Highlight);
      Rows.insert(DataRow);
      Cells.emplace(DataCol, Text);
      TDBLookupGridEh::HighlightLookupGridCellColor(DataCol, DataRow, AFont, Background, State, Text, Highlight);
    }
  };
  Grid->SetVisible(false);
  auto* Traced = new TTracedLookupGrid(Form);
  Traced->SetParent(Form);
  Traced->SetBounds(8, 8, 300, 200);
  Traced->SetListSource(WarehouseSource.get());
  Traced->SetKeyField(S("id"));
  Traced->SetListField(S("s_caption;s_city"));
  Traced->SetKeyValue(Variant(3));
  Traced->SetFocus();
  Application->ProcessMessages();
  // A repaint in Qt paints before it returns, so both sets are filled when the checks below read
  // them.
  Traced->Widget()->repaint();
  EXPECT_EQ(Traced->Rows, (std::set<Integer>{2}));
  EXPECT_TRUE(Traced->Cells.count({0, S("Склад готовой продукции")}));
}

TEST_F(DBLookupGrid, KeysMoveTheKey)
{
  Grid->SetKeyValue(Variant(3));
  struct Step { int QtKey; const char* Key; };
  // The steps form a chain: each starts from the key the previous one left. From 3, Down gives 4
  // and Up gives 3 again; Home gives 1, and a further Up stays at 1 because no special row is
  // shown. An empty expected key stands for a page step, whose length depends on how many rows
  // fit, so there the key need only drop below 10.
  const Step Steps[] = {{Qt::Key_Down, "4"}, {Qt::Key_Up, "3"}, {Qt::Key_Home, "1"}, {Qt::Key_Up, "1"},
                        {Qt::Key_End, "10"}, {Qt::Key_PageUp, ""}, {Qt::Key_Home, "1"}};
  for (const Step& St : Steps) {
    gui_test::Key(Grid, St.QtKey);
    if (*St.Key)
      EXPECT_EQ(Key(), S(St.Key)) << St.QtKey;
    else
      EXPECT_LT(Key().toInt(), 10) << St.QtKey;
  }
}

TEST_F(DBLookupGrid, UpFromTheFirstRecordSelectsTheSpecialRow)
{
  // The text is split by column at the semicolon, so the first column shows the words and the
  // second stays empty. The value -1 is what the grid's key becomes while this row is selected.
  Grid->SpecRow()->SetCellsText(S("<нет>;"));
  Grid->SpecRow()->SetValue(Variant(-1));
  Grid->SpecRow()->SetVisible(true);
  Grid->SetKeyValue(Variant(1));
  gui_test::Key(Grid, Qt::Key_Up);
  EXPECT_EQ(Key(), S("-1"));
  EXPECT_TRUE(Grid->SpecRow()->Selected());
  EXPECT_EQ(Grid->SelectedItem(), S("<нет>"));
  gui_test::Key(Grid, Qt::Key_Down);
  EXPECT_EQ(Key(), S("1"));
  EXPECT_FALSE(Grid->SpecRow()->Selected());
  // A key not in the list shows as the special row when it asks to.
  Grid->SpecRow()->SetShowIfNotInKeyList(true);
  Grid->SetKeyValue(Variant(999));
  EXPECT_TRUE(Grid->SpecRow()->Selected());
}

// Each column's cell of the special row: its own text and colour when set,
// else the special row's.
TEST_F(DBLookupGrid, SpecialRowCellsPerColumn)
{
  Grid->SpecRow()->SetCellsText(S("<нет>;<любой>"));
  Grid->SpecRow()->SetColor(clWhite);
  Grid->SpecRow()->SetVisible(true);
  ASSERT_EQ(Grid->Columns()->Count(), 2);
  // The checked cast proves the column class once; the unchecked cast of the other column below
  // relies on it.
  auto* City = dynamic_cast<TDBLookupGridColumnEh*>(Grid->Columns()->Columns(1));
  ASSERT_NE(City, nullptr) << "the lookup grid's columns carry their special cells";
  auto* Caption = static_cast<TDBLookupGridColumnEh*>(Grid->Columns()->Columns(0));
  EXPECT_EQ(City->SpecCell()->Text(), S("<любой>")) << "the special row's text until set";
  EXPECT_EQ(Caption->SpecCell()->Color(), clWhite);
  City->SpecCell()->SetText(S("все города"));
  City->SpecCell()->SetColor(clYellow);
  // Two columns of 120 take 240 of the grid's 300 pixels, so the right edges sampled below lie
  // inside the captured image.
  Caption->SetWidth(120);
  City->SetWidth(120);
  Application->ProcessMessages();
  const QImage Image = Grid->Widget()->grab().toImage();
  Image.save(gui_test::OutputDir() + S("/lookup_grid_spec_cells.png"));
  // The special row is the first row under the titles, hence TitleRowCount as the row index, and
  // IndicatorOffset skips any columns before the data. The point is three pixels inside the right
  // edge, away from text that starts at the left.
  const auto At = [&](Integer Col) {
    const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TitleRowCount(), false);
    return Image.pixelColor(R.Right - 3, (R.Top + R.Bottom) / 2);
  };
  EXPECT_EQ(At(1), QColor(Qt::yellow));
  EXPECT_EQ(At(0), QColor(Qt::white));
  // A text that merely falls back to the special row's is not stored, while one set on the cell
  // itself is.
  EXPECT_FALSE(Caption->SpecCell()->IsTextStored());
  EXPECT_TRUE(City->SpecCell()->IsTextStored());
  // Assigning a column copies its cell.
  Caption->Assign(City);
  EXPECT_EQ(Caption->SpecCell()->Text(), S("все города"));
  EXPECT_EQ(Caption->SpecCell()->Color(), clYellow);
}

// The special row's settings and a column's own cell are read from a form
// description and written back.
TEST_F(DBLookupGrid, SpecialRowSettingsInTheFormDescription)
{
  auto* Holder = new TForm(Application, 0);
  // The guard deletes the form on every way out, including a failed ASSERT, which returns from the
  // test early.
  ScopeExit Free([Holder] { delete Holder; });
  const char* Text = R"(object Holder: TForm
  object List: TDBLookupGridEh
    Left = 0
    Top = 0
    Width = 200
    Height = 120
    SpecRow.CellsText = '<нет>;<любой>'
    SpecRow.Color = clYellow
    SpecRow.Font.Style = [fsBold]
    SpecRow.ShortCut = 16430
    SpecRow.Value = 7
    SpecRow.Visible = True
    Columns = <
      item
        FieldName = 's_caption'
        SpecCell.Text = 'ничего'
        SpecCell.Color = clAqua
      end>
  end
end
)";
  ReadComponentFromText(QString::fromUtf8(Text), Holder);
  auto* List = dynamic_cast<TDBLookupGridEh*>(Holder->FindComponent(S("List")));
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->SpecRow()->Color(), clYellow);
  EXPECT_TRUE(List->SpecRow()->Font()->Style().Contains(fsBold));
  EXPECT_EQ(List->SpecRow()->ShortCut(), TShortCut(16430));
  // The value has been read if the special row recognises 7 as its own key.
  EXPECT_TRUE(List->SpecRow()->LocateKey(Variant(7)));
  ASSERT_EQ(List->Columns()->Count(), 1);
  auto* Column = static_cast<TDBLookupGridColumnEh*>(List->Columns()->Columns(0));
  EXPECT_EQ(Column->SpecCell()->Text(), S("ничего"));
  EXPECT_EQ(Column->SpecCell()->Color(), clAqua);
  const String Written = WriteComponentToText(Holder);
  // For the cell's text just the start of the line is looked for, so the check does not depend on
  // how non-Latin letters are written.
  for (const char* Line : {"SpecRow.Color = clYellow", "SpecRow.ShortCut = 16430", "SpecRow.Value = 7", "SpecCell.Text = ",
                           "SpecCell.Color = clAqua"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line << "\n" << Written.toStdString();
  EXPECT_FALSE(Written.contains(S("SpecCell.Font"))) << "an unset font is not written";
}

// Typing searches the list field from its beginning, ignoring case, within
// two seconds a keystroke; a longer pause starts a new prefix.
TEST_F(DBLookupGrid, SearchesIncrementally)
{
  // The typed capitals reach key 4, and the search text keeps them as typed.
  gui_test::Type(Grid, S("СКЛАД С"));
  EXPECT_EQ(Key(), S("4"));
  EXPECT_EQ(Grid->SearchText(), S("СКЛАД С"));
  gui_test::Type(Grid, S("x"));   // no "склад сx": the key stays
  EXPECT_EQ(Key(), S("4"));
  // The pause is a little longer than the two-second limit, so the next character replaces the old
  // prefix instead of being added to it.
  QThread::msleep(2100);
  // The percent sign is searched for as an ordinary character: the key goes to 5, not to the first
  // record as it would if the sign matched everything.
  gui_test::Type(Grid, S("%"));
  EXPECT_EQ(Key(), S("5"));
  EXPECT_EQ(Grid->SearchText(), S("%"));
  gui_test::Key(Grid, Qt::Key_Escape, Qt::NoModifier, S("\x1b"));
  EXPECT_EQ(Grid->SearchText(), S(""));
  // A search text never grows past 32 characters.
  gui_test::Type(Grid, S("A"));
  // The text is filled to the limit, so the next typed letter would make it 33 characters long.
  Grid->SetSearchText(QString(32, QLatin1Char('A')));
  gui_test::Type(Grid, S("b"));
  EXPECT_EQ(Grid->SearchText().size(), 32);
}

TEST_F(DBLookupGrid, NumberListFieldDoesNotSearch)
{
  // With a numeric list field the typed 2 starts no search, so the key stays at 3 instead of
  // moving.
  Grid->SetListField(S("n_type"));
  Grid->SetKeyValue(Variant(3));
  gui_test::Type(Grid, S("2"));
  EXPECT_EQ(Key(), S("3"));
}

TEST_F(DBLookupGrid, HeightHoldsWholeRows)
{
  // The row count is held between 1 and 100: 0 and -5 become 1, 500 becomes 100, and 4 is kept.
  for (const auto& [Asked, Got] : {std::pair{0, 1}, {-5, 1}, {500, 100}, {4, 4}}) {
    Grid->SetListRowCount(Asked);
    EXPECT_EQ(Grid->ListRowCount(), Got);
  }
  Grid->SetListRowCount(4);
  const Integer H = Grid->Height();
  // Half a row more is not enough for another whole row, so the height falls back to H. With rows
  // of 20 pixels, the extra 10 are dropped.
  Grid->SetHeight(H + Grid->GetListRowHeight() / 2);
  EXPECT_EQ(Grid->Height(), H);
  EXPECT_EQ(Grid->ListRowCount(), 4);
}

TEST_F(DBLookupGrid, WritesTheKeyIntoTheDataField)
{
  Grid->SetDataFieldSource(DocSource.get());
  // Once linked, the grid takes its key from the current document, which holds 3. Moving down then
  // changes the field to 4, and Post is needed before the query can find it in the table.
  Grid->SetDataField(S("id_warehouse"));
  EXPECT_EQ(Key(), S("3"));
  gui_test::Key(Grid, Qt::Key_Down);
  Docs->Post();
  EXPECT_EQ(Stored("select id_warehouse from lk_doc where id = 1"), "4");
}

TEST_F(DBLookupGrid, Errors)
{
  struct Case { std::function<void()> Act; const char* Message; };
  const Case Cases[] = {
    {[this] { Grid->SetListField(S("s_nowhere")); }, "Field 's_nowhere' not found"},
    {[this] {
       // Both cases run on the same grid, so the list field is cleared to keep the name from the
       // first case out of this one. The data source is then the very source the list comes from,
       // which would make the grid write its choice into its own list.
       Grid->SetListField(String());
       Grid->SetDataFieldSource(WarehouseSource.get());
       Grid->SetDataField(S("id"));
     },
     "Circular datalinks are not allowed"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Message);
    try {
      C.Act();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& E) {
      // Just the end of the message is compared, which leaves room for a prefix in front of it.
      EXPECT_TRUE(QString(E.Message()).endsWith(S(C.Message))) << E.Message().toStdString();
    }
  }
}

// Every data grid drops its lookup cells down in the popup data grid box
// the tools install; the row chosen there is the record's key.
TEST_F(DBLookupGrid, DataGridLookupCellDropsDownTheBox)
{
  auto* DataGrid = new TDBGridEh(Form);
  DataGrid->SetParent(Form);
  DataGrid->SetBounds(8, 8, 380, 200);
  DataGrid->SetDataSource(DocSource.get());
  TColumnEh* Warehouse = DataGrid->Columns()->Add();
  Warehouse->SetFieldName(S("id_warehouse"));
  TDBLookupDataEh* L = Warehouse->LookupParams();
  L->SetLookupDataSet(Warehouses.get());
  L->SetLookupKeyFieldNames(S("id"));
  L->SetLookupDisplayFieldName(S("s_caption"));
  L->SetKeyFieldNames(S("id_warehouse"));
  Grid->SetVisible(false);
  // Without dgEditing the grid would not open the in-place editor that carries the drop-down.
  DataGrid->SetOptions(DataGrid->Options() + TDBGridOptions{dgEditing});
  DataGrid->SetFocus();
  DataGrid->SetSelectedIndex(0);
  DataGrid->ShowEditor();
  Application->ProcessMessages();
  auto* E = dynamic_cast<TDBAxisGridInplaceEdit*>(DataGrid->InplaceEditor());
  ASSERT_NE(E, nullptr);
  E->DropDown();
  Application->ProcessMessages();
  auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(E->ActiveList());
  ASSERT_NE(Box, nullptr);
  EXPECT_TRUE(E->ListVisible());
  // The popup must not take activation away from the form, or the editor would lose its place
  // while the list is open.
  EXPECT_EQ(Screen->ActiveForm(), Form);
  EXPECT_EQ(VarToStr(Box->KeyValue()), S("3"));
  EXPECT_TRUE(Box->InnerDataGrid()->KeyRowVisible());
  // Since the form stays active, the key is handed straight to the inner grid, bypassing the
  // message queue. It moves the box from 3 to 4, and CloseUp(true) then accepts that row.
  Box->InnerDataGrid()->Perform(WM_KEYDOWN, VK_DOWN, 0);
  E->CloseUp(true);
  Application->ProcessMessages();
  EXPECT_FALSE(E->ListVisible());
  // The record is posted here if closing the list left it in an edit state.
  if (Docs->State() != dsBrowse)
    Docs->Post();
  EXPECT_EQ(Stored("select id_warehouse from lk_doc where id = 1"), "4");
}

// A column's drop-down box settings reach the inner grid of its box: the
// columns, the column defaults and the options; a description keeps them.
TEST_F(DBLookupGrid, DropDownBoxSettingsReachTheInnerGrid)
{
  auto* DataGrid = new TDBGridEh(Form);
  DataGrid->SetName(S("DataGrid"));
  DataGrid->SetParent(Form);
  TColumnEh* Warehouse = DataGrid->Columns()->Add();
  Warehouse->SetFieldName(S("id_warehouse"));
  TColumnDropDownBoxEh* Settings = Warehouse->DropDownBox();
  ASSERT_NE(Settings->Columns(), nullptr);
  Settings->Columns()->Add()->SetFieldName(S("s_city"));
  Settings->SetOptions({dlgRowLinesEh, dlgColumnResizeEh});
  Settings->ColumnDefValues()->SetAlwaysShowEditButton(true);
  // The settings are made before the box is asked for, so the checks below show that the box
  // handed out already carries them.
  auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(Warehouse->GetDataListBox());
  ASSERT_NE(Box, nullptr);
  TPopupInnerDataGridEh* Inner = Box->InnerDataGrid();
  ASSERT_EQ(Inner->AxisBars()->Count(), 1);
  EXPECT_EQ(Inner->AxisBars()->AxisBar(0)->FieldName(), S("s_city"));
  EXPECT_EQ(Inner->LookupOptions(), (TDBLookupGridEhOptions{dlgRowLinesEh, dlgColumnResizeEh}));
  EXPECT_TRUE(Inner->ColumnDefValues()->AlwaysShowEditButton());

  const String Text = WriteComponentToText(DataGrid);
  EXPECT_TRUE(Text.contains(S("DropDownBox.Columns = <"))) << Text.toStdString();
  // Options are a set, so they are written in the set's own order, not in the order given to
  // SetOptions above.
  EXPECT_TRUE(Text.contains(S("DropDownBox.Options = [dlgColumnResizeEh, dlgRowLinesEh]"))) << Text.toStdString();
  // The copy has no owner, so the smart pointer alone frees it.
  auto Copy = std::make_unique<TDBGridEh>(nullptr);
  ReadComponentFromText(Text, Copy.get());
  ASSERT_EQ(Copy->Columns()->Count(), 1);
  TColumnDropDownBoxEh* Read = Copy->Columns()->Items(0)->DropDownBox();
  ASSERT_NE(Read->Columns(), nullptr);
  ASSERT_EQ(Read->Columns()->Count(), 1);
  EXPECT_EQ(Read->Columns()->AxisBar(0)->FieldName(), S("s_city"));
  EXPECT_EQ(Read->Options(), (TDBLookupGridEhOptions{dlgRowLinesEh, dlgColumnResizeEh}));
  EXPECT_TRUE(Read->ColumnDefValues()->AlwaysShowEditButton());
  // The copy has no parent, so no place in a tab order.
  const auto WithoutTabOrder = [](String T) {
    return T.remove(QRegularExpression(QStringLiteral("  TabOrder = \\d+\\n"))).toStdString();
  };
  // The tab order lines are removed from both texts, and everything else must match, so a setting
  // lost in either writing or reading shows up here.
  EXPECT_EQ(WithoutTabOrder(WriteComponentToText(Copy.get())), WithoutTabOrder(Text));
}

// The grip moves to the corner away from the editor when the box opens on
// another side.
TEST(PopupDataGridBox, GripMovesWithTheSideItOpensOn)
{
  TPopupDataGridBoxEh Box(nullptr);
  TPopupInnerDataGridEh* Grid = Box.InnerDataGrid();
  struct Case { TSizeGripPosition Before; TSizeGripChangePosition Side; TSizeGripPosition After; };
  // A side changes one axis of the corner and leaves the other: opening to the left turns bottom
  // right into bottom left, and opening to the top turns it into top right. The last case is
  // already on the wanted side and must not move.
  const Case Cases[] = {
    {sgpBottomRight, sgcpToLeft, sgpBottomLeft}, {sgpTopLeft, sgcpToRight, sgpTopRight},
    {sgpBottomRight, sgcpToTop, sgpTopRight}, {sgpTopLeft, sgcpToBottom, sgpBottomLeft},
    {sgpTopLeft, sgcpToLeft, sgpTopLeft},
  };
  for (const Case& C : Cases) {
    Grid->SetSizeGripPostion(C.Before);
    // The side travels in the message's WPARAM, and Perform handles it at once, so the grip can be
    // checked without pumping messages.
    Box.Perform(WM_USER + 100, WPARAM(C.Side), 0);
    EXPECT_EQ(Grid->SizeGripPostion(), C.After) << int(C.Before) << "/" << int(C.Side);
  }
}

// The grid's own deferred layout is no word about the side the box opened
// on: the grip stays where it was and the layout runs.
TEST(PopupDataGridBox, DeferredLayoutLeavesTheGripAlone)
{
  TPopupDataGridBoxEh Box(nullptr);
  TPopupInnerDataGridEh* Grid = Box.InnerDataGrid();
  // Both windows must exist first, because the deferred layout reaches the grid as a message to
  // its window handle.
  Box.HandleNeeded();
  Grid->HandleNeeded();
  ASSERT_TRUE(Grid->HandleAllocated());
  Grid->SetSizeGripPostion(sgpBottomRight);
  Grid->BeginLayout();
  // The lock taken by BeginLayout is released with the layout put off to a later message, which
  // ProcessMessages then delivers. The lock count must be back at 0 afterwards.
  Grid->EndLayoutDeferred();
  Application->ProcessMessages();
  EXPECT_EQ(Grid->SizeGripPostion(), sgpBottomRight);
  EXPECT_EQ(Grid->LayoutLock(), 0);
  TMsg Msg;
  // The filter's lower and upper bounds are the same message, so nothing else in the queue can
  // satisfy the peek, and PM_NOREMOVE leaves the queue as it was.
  EXPECT_FALSE(PeekMessage(Msg, Grid->Handle(), WM_DEFERREDLAYOUTEH, WM_DEFERREDLAYOUTEH, PM_NOREMOVE))
      << "the layout ran and was not asked for again";
}

} // namespace
