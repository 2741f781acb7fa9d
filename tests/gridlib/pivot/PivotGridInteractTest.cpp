// PivotGridInteractTest.cpp: the pivot grid over a query of the test server
// driven by the mouse and the keys: signs and level glyphs expand and
// collapse, clicks sort, field names dragged inside the grid, in from the
// tool box and out onto it, Ctrl+C of a selection, and the selection's sum,
// count, minimum, maximum and average over integers, floats and decimals.
#include "PivotGridTestSupport.h"

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/pivot/PivotGridToolsEh.h"
#include "gridlib/tools/FilterDropDownFormsEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pivotgridtest;

namespace {

// The sales pivot on a form on the screen, driven by real mouse events.
struct TOnScreen {
  explicit TOnScreen(TSalesPivot& P) : G(*P.Grid)
  {
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 800, 450);   // within the offscreen screen
    G.SetParent(Form);
    Form->Show();
    Application->ProcessMessages();
    Window = Form->Widget()->windowHandle();
    G.SetFocus();
    Application->ProcessMessages();
  }
  ~TOnScreen()
  {
    G.SetParent(nullptr);
    delete Form;
  }
  QPoint At(TControl* C, TPoint P) const
  {
    const TPoint S = C->ClientToScreen(P);
    return Window->mapFromGlobal(QPoint(S.X, S.Y));
  }
  // A point of a visible cell: Dx from its left (negative: from its right).
  QPoint Cell(Integer Col, Integer Row, Integer Dx) const
  {
    const TRect R = G.CalcCellRect(Col, Row, true);
    return At(&G, TPoint(Dx >= 0 ? R.Left + Dx : R.Right + Dx, (R.Top + R.Bottom) / 2));
  }
  void Click(QPoint P, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    QTest::mouseClick(Window, Qt::LeftButton, Mods, P);
    Application->ProcessMessages();
  }
  // A click on the cell, the text typed, the key that ends the edit.
  void TypeInto(Integer Col, Integer Row, const char* Typed, int EndKey)
  {
    Click(Cell(Col, Row, 30));
    EXPECT_EQ(G.Col(), Col);
    gui_test::Type(&G, QString::fromUtf8(Typed));
    Application->ProcessMessages();
    EXPECT_TRUE(G.EditorMode());
    gui_test::Key(&G, EndKey);
    Application->ProcessMessages();
    EXPECT_FALSE(G.EditorMode());
  }
  void Drag(QPoint From, QPoint To)
  {
    QTest::mousePress(Window, Qt::LeftButton, Qt::NoModifier, From);
    QTest::mouseMove(Window, From + QPoint(6, 0));
    QTest::mouseMove(Window, To);
    QTest::mouseRelease(Window, Qt::LeftButton, Qt::NoModifier, To);
    Application->ProcessMessages();
  }

  TPivotGridEh& G;
  TForm* Form = nullptr;
  QWindow* Window = nullptr;
};

// Column 0 of the rows on show: the region labels, blanks under merged ones.
std::vector<String> Regions(TPivotGridEh& G) { return VisibleColumn(G, 0); }

} // namespace

// Rows: region, city (names at row 2); column: year (name at (2, 0)); data
// from row 3. N holds a and b, S holds c.
TEST(PivotGridInteract, SignsGlyphsAndClicksExpandCollapseAndSort)
{
  TSalesPivot P;
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  ASSERT_EQ(G.VisPivotRowCount(), 9);

  // The sign of N's block: N shrinks to its total line, and opens again.
  Screen.Click(Screen.Cell(0, 3, 5));
  EXPECT_EQ(G.VisPivotRowCount(), 7);
  Screen.Click(Screen.Cell(0, 3, 5));
  EXPECT_EQ(G.VisPivotRowCount(), 9);
  // A click beside the sign leaves the block as it is.
  Screen.Click(Screen.Cell(0, 3, 40));
  EXPECT_EQ(G.VisPivotRowCount(), 9);

  // The level glyph of "region" closes and opens every region.
  Screen.Click(Screen.Cell(0, 2, 5));
  EXPECT_EQ(G.VisPivotRowCount(), 6);
  EXPECT_FALSE(G.GetVisPivotGridArray(0, 2)->Expanded);
  Screen.Click(Screen.Cell(0, 2, 5));
  EXPECT_EQ(G.VisPivotRowCount(), 9);

  // The name's text flips the region order; a value caption sorts by its
  // column, descending first, then ascending; the name returns to keys.
  Screen.Click(Screen.Cell(0, 2, 30));
  EXPECT_EQ(P.Field("region")->SortOrder(), soDescEh);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(0, 3)->Value), S("S"));
  Screen.Click(Screen.Cell(2, 2, 20));
  EXPECT_EQ(G.DataSortColNum(), 2);
  EXPECT_EQ(G.DataSortSortOrder(), soDescEh);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(0, 3)->Value), S("N")) << "17 before 0";
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(1, 3)->Value), S("a")) << "10 before 7";
  Screen.Click(Screen.Cell(2, 2, 20));
  EXPECT_EQ(G.DataSortSortOrder(), soAscEh);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(0, 3)->Value), S("S"));
  Screen.Click(Screen.Cell(0, 2, 30));
  EXPECT_EQ(G.DataSortColNum(), -1);
  EXPECT_EQ(P.Field("region")->SortOrder(), soAscEh);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(0, 3)->Value), S("N"));
}

// Drops onto the grid as a drag would make them: asked, then dropped where
// the grid accepts; the layout after the drop and the rebuilt pivot.
TEST(PivotGridInteract, DropsOnFieldNamesRearrangeTheAxes)
{
  struct TCase {
    const char* What;
    bool FromBox;           // a tool box field, else the grid's name cell
    const char* Field;      // the field (box) or the name dragged (grid)
    Integer Col, Row, Dx;   // the drop point: visible cell, offset from its left (<0: right)
    bool Accepted;
    Names Rows, Cols;
  };
  const TCase Cases[] = {
    {"on itself", false, "region", 0, 2, 5, true, {"region", "city"}, {"year"}},
    {"city before region", false, "city", 0, 2, 5, true, {"city", "region"}, {"year"}},
    {"region after city", false, "region", 1, 2, -5, true, {"city", "region"}, {"year"}},
    {"region after the year", false, "region", 2, 0, -5, true, {"city"}, {"year", "region"}},
    {"the year before region", false, "year", 0, 2, 5, true, {"year", "region", "city"}, {}},
    {"year right of the last name", false, "year", 5, 2, 5, true, {"region", "city", "year"}, {}},
    {"the box's year leaves the columns", true, "year", 1, 2, -5, true, {"region", "city", "year"}, {}},
    {"the box's city already there", true, "city", 0, 2, 5, true, {"region", "city"}, {"year"}},
    {"onto a data cell", false, "city", 3, 4, 5, false, {"region", "city"}, {"year"}},
    {"a value entry names no field", true, nullptr, 0, 2, 5, false, {"region", "city"}, {"year"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TSalesPivot P;
    TPivotGridEh& G = *P.Grid;
    G.SetBounds(0, 0, 1200, 400);
    std::unique_ptr<TPivotGridDrabObj> Obj;
    if (C.FromBox) {
      Obj = std::make_unique<TPivotGridDrabObj>(nullptr);
      Obj->FPivotField = C.Field ? P.Field(C.Field) : nullptr;
    } else {
      Obj = std::make_unique<TPivotGridDrabObj>(&G);
      const bool IsRow = std::string(C.Field) != "year";
      Obj->FDragCell = G.GetVisPivotGridArray(std::string(C.Field) == "city" ? 1 : IsRow ? 0 : 2, IsRow ? 2 : 0);
      ASSERT_EQ(Obj->FDragCell->PivotField, P.Field(C.Field));
    }
    const TRect R = G.CalcCellRect(C.Col, C.Row, true);
    const TPoint Pt(C.Dx >= 0 ? R.Left + C.Dx : R.Right + C.Dx, (R.Top + R.Bottom) / 2);
    bool Accept = false;
    G.DragOver(Obj.get(), Pt.X, Pt.Y, dsDragEnter, Accept);
    EXPECT_EQ(Accept, C.Accepted);
    EXPECT_EQ(GetGridMoveLineEh()->Visible(), C.Accepted) << "the line marks an accepted place";
    if (Accept)
      G.DragDrop(Obj.get(), Pt.X, Pt.Y);
    else
      G.DragOver(Obj.get(), Pt.X, Pt.Y, dsDragLeave, Accept);
    EXPECT_FALSE(GetGridMoveLineEh()->Visible());
    EXPECT_EQ(NamesOf(P.DS->RowFields()), C.Rows);
    EXPECT_EQ(NamesOf(P.DS->ColumnFields()), C.Cols);
    EXPECT_EQ(NamesOf(P.DS->ActualRowFlds()), C.Rows) << "the pivot was built with the new layout";
    if (!C.Cols.empty()) {
      EXPECT_EQ(NamesOf(P.DS->ActualColFlds()), C.Cols);
    }
  }
}

// Real drags: a row name onto the column name inside the grid, then a name
// out of the grid onto the tool box, which takes it off the layout.
TEST(PivotGridInteract, MouseDragsInsideTheGridAndOntoTheToolBox)
{
  TSalesPivot P;
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  G.SetBounds(260, 0, 530, 400);
  auto* Box = new TPivotGridToolBoxEh(Screen.Form);
  Box->SetParent(Screen.Form);
  Box->SetBounds(0, 0, 250, 440);
  Box->PivotDataPanel()->SetHeight(300);
  Box->SetPivotDataSource(P.DS.get());
  Application->ProcessMessages();

  Screen.Drag(Screen.Cell(1, 2, 30), Screen.Cell(2, 0, -5));
  EXPECT_EQ(NamesOf(P.DS->RowFields()), (Names{"region"}));
  EXPECT_EQ(NamesOf(P.DS->ColumnFields()), (Names{"year", "city"}));
  EXPECT_EQ(NamesOf(P.DS->ActualColFlds()), (Names{"year", "city"}));
  EXPECT_FALSE(G.Dragging());
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());

  // The region name out onto the tool box's rows list.
  TCustomPivotGridFieldsEh* Rows = Box->RowsListGrid();
  const TRect Entry = Rows->CalcCellRect(0, Rows->TopDataOffset(), true);
  ASSERT_EQ(G.GetVisPivotGridArray(0, 3)->PivotField, P.Field("region"));
  const QPoint From = Screen.Cell(0, 3, 30);
  QTest::mousePress(Screen.Window, Qt::LeftButton, Qt::NoModifier, From);
  QTest::mouseMove(Screen.Window, From + QPoint(6, 0));
  QTest::mouseMove(Screen.Window, Screen.At(Rows, TPoint(Entry.Left + 20, Entry.Top + 3)));
  QTest::mouseRelease(Screen.Window, Qt::LeftButton, Qt::NoModifier, Screen.At(Rows, TPoint(Entry.Left + 20, Entry.Top + 3)));
  Application->ProcessMessages();
  EXPECT_EQ(NamesOf(P.DS->RowFields()), Names{});
  EXPECT_EQ(P.DS->ActualRowFlds()->IndexOf(S("region")), -1) << "rebuilt without it";
  EXPECT_EQ(Rows->EntryCount(), 0);
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  delete Box;
}

// Data from (2, 3): N/a 10 1 5 1, N/b 7 1 - -, N total 17 2 5 1.
TEST(PivotGridInteract, CopyGivesRawValuesAsTabText)
{
  struct TCase {
    const char* What;
    Integer Col0, Row0, Col1, Row1;   // the selection: anchor and far corner
    Word Key;
    Qt::KeyboardModifiers Mods;
    const char* Clipboard;
  };
  const TCase Cases[] = {
    {"2 x 3 by Ctrl+C", 2, 3, 3, 5, 'C', Qt::ControlModifier, "10\t1\r\n7\t1\r\n17\t2"},
    {"reversed corners", 3, 5, 2, 3, 'C', Qt::ControlModifier, "10\t1\r\n7\t1\r\n17\t2"},
    {"totals by Ctrl+Insert", 6, 5, 7, 5, VK_INSERT, Qt::ControlModifier, "22\t3"},
    {"one cell", 4, 3, 4, 3, 'C', Qt::ControlModifier, "5"},
    {"one empty cell", 4, 4, 4, 4, 'C', Qt::ControlModifier, ""},
    {"Ctrl+Shift+C copies nothing", 2, 3, 3, 5, 'C', Qt::ControlModifier | Qt::ShiftModifier, "untouched"},
    {"plain C copies nothing", 2, 3, 2, 3, 'C', Qt::NoModifier, "untouched"},
  };
  TSalesPivot P;
  TOnScreen Screen(P);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    Clipboard()->SetAsText(S("untouched"));
    Screen.Click(Screen.Cell(C.Col0, C.Row0, 30));
    if (C.Col1 != C.Col0 || C.Row1 != C.Row0)
      Screen.Click(Screen.Cell(C.Col1, C.Row1, 30), Qt::ShiftModifier);
    gui_test::Key(P.Grid.get(), C.Key == VK_INSERT ? Qt::Key_Insert : Qt::Key_C, C.Mods);
    Application->ProcessMessages();
    EXPECT_EQ(Clipboard()->AsText().toStdString(), C.Clipboard);
  }
}

// One value field: data from (2, 2): N/a 10 5 15, N/b 7 - 7, N total 17 5
// 22. The amounts pass through an expression of the kind under test.
TEST(PivotGridInteract, SelectionInfoOverEveryNumberKind)
{
  struct TCase {
    const char* What;
    const char* Amount;     // SQL over the sales amount
    Integer Col0, Row0, Col1, Row1;
    const char* Info;
  };
  const TCase Cases[] = {
    {"integers", "amount", 2, 2, 4, 2, "Sum: 30    Count: 3    Min: 5    Max: 15    Average: 10    Cell Count: 3"},
    {"64-bit integers", "amount::int8", 2, 2, 4, 2,
     "Sum: 30    Count: 3    Min: 5    Max: 15    Average: 10    Cell Count: 3"},
    {"64-bit integers past Int64", "amount::int8 * 614891469123651720", 2, 2, 4, 2,
     "Sum: 18\u00A0446\u00A0744\u00A0073\u00A0709\u00A0551\u00A0600    Count: 3    "
     "Min: 3\u00A0074\u00A0457\u00A0345\u00A0618\u00A0258\u00A0600    "
     "Max: 9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0800    "
     "Average: 6\u00A0148\u00A0914\u00A0691\u00A0236\u00A0517\u00A0200    Cell Count: 3"},
    {"floats", "amount::float8 / 4", 2, 2, 4, 2,
     "Sum: 7,5    Count: 3    Min: 1,25    Max: 3,75    Average: 2,5    Cell Count: 3"},
    {"currency", "(amount::numeric / 4)::numeric(10, 2)", 2, 2, 4, 2,
     "Sum: 7,5    Count: 3    Min: 1,25    Max: 3,75    Average: 2,5    Cell Count: 3"},
    {"decimals", "(amount::numeric / 4)::numeric(30, 6)", 2, 2, 4, 2,
     "Sum: 7,5    Count: 3    Min: 1,25    Max: 3,75    Average: 2,5    Cell Count: 3"},
    {"a sum of 0 still averages", "case when amount = 10 then -5 else amount end", 2, 2, 3, 2,
     "Sum: 0    Count: 2    Min: -5    Max: 5    Average: 0    Cell Count: 2"},
    {"an empty cell is a cell, not a number", "amount", 2, 3, 3, 3,
     "Sum: 7    Count: 1    Min: 7    Max: 7    Average: 7    Cell Count: 2"},
    {"empty cells only", "case when city = 'b' then null else amount end", 2, 3, 3, 3, "Cell Count: 2"},
    {"one cell", "amount", 2, 2, 2, 2, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string Sql = std::string("select region, city, year, ") + C.Amount + " as amount from (" +
                            SalesSql() + ") s";
    TSalesPivot P(Sql.c_str(), false);
    TOnScreen Screen(P);
    TPivotGridEh& G = *P.Grid;
    Screen.Click(Screen.Cell(C.Col0, C.Row0, 30));
    if (C.Col1 != C.Col0 || C.Row1 != C.Row0)
      Screen.Click(Screen.Cell(C.Col1, C.Row1, 30), Qt::ShiftModifier);
    EXPECT_EQ(G.SelectionInfoText().toStdString(), C.Info);
    TPivotGridScrollBarPanelControl* Bar = nullptr;
    for (Integer I = 0; I < G.ComponentCount(); ++I)
      if (auto* B = dynamic_cast<TPivotGridScrollBarPanelControl*>(G.Components(I)))
        Bar = B;
    ASSERT_TRUE(Bar);
    EXPECT_EQ(Bar->SelInfoPanel()->AggrText().toStdString(), C.Info);
    // The panel shows beside the bar while there is text, though the fixture
    // hides the bar itself.
    EXPECT_EQ(Bar->Visible(), *C.Info != 0);
    if (*C.Info) {
      EXPECT_TRUE(Bar->SelInfoPanel()->Visible());
      EXPECT_GT(Bar->SelInfoPanel()->Width(), 40);
      EXPECT_EQ(Bar->ScrollBar()->Left(), Bar->SelInfoPanel()->Width());
      // The text on the fixed colour, with room for all of it.
      const QImage Shot = Bar->SelInfoPanel()->Widget()->grab().toImage();
      const TColor Fixed = ColorToRGB(G.FixedColor());
      const QRgb Back = qRgb(GetRValue(Fixed), GetGValue(Fixed), GetBValue(Fixed));
      EXPECT_EQ(Shot.pixel(1, 1) & 0xFFFFFF, Back & 0xFFFFFF);
      EXPECT_EQ(Shot.pixel(Shot.width() - 2, Shot.height() / 2) & 0xFFFFFF, Back & 0xFFFFFF) << "nothing cut off";
      Integer Ink = 0;
      for (int X = 0; X < Shot.width(); ++X)
        for (int Y = 0; Y < Shot.height(); ++Y)
          Ink += qGray(Shot.pixel(X, Y)) < 100;
      EXPECT_GT(Ink, 20) << "the text is painted";
    }
  }
}

// The filter button of "city" opens its list of values with their checks;
// what is unchecked leaves the rows; the click that closes the list does
// not open it again, and a cancelled list changes nothing.
TEST(PivotGridInteract, FilterDropDownChecksChangeTheRows)
{
  TSalesPivot P;
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  const TRect Name = G.CalcCellRect(1, 2, true);
  const TRect Button = G.CalcFilterButtonRect(Name);
  const QPoint AtButton = Screen.At(&G, TPoint((Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2));
  TFilterDropDownForm* F = G.GetFilterDropDownForm();
  auto Cities = [&] {
    std::vector<std::string> R;
    for (const String& T : VisibleColumn(G, 1))
      R.push_back(T.toStdString());
    return R;
  };
  const std::vector<std::string> All = Cities();

  Screen.Click(AtButton);
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(G.InTitleFilterPivotField(), P.Field("city"));
  EXPECT_EQ(NamesOf(F->BaseList()), (Names{"a", "b", "c"}));
  EXPECT_EQ(F->FListValuesCheckingState, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(G.Col(), G.FixedColCount()) << "a press on the button leaves the current cell";

  // Cancelled, then the closing click on the very button: still closed.
  F->FListValuesCheckingState[0] = false;
  F->bCancelClick(nullptr);
  QTest::mouseClick(Screen.Window, Qt::LeftButton, Qt::NoModifier, AtButton);
  EXPECT_FALSE(F->Visible()) << "the closing click does not reopen the list";
  Application->ProcessMessages();
  EXPECT_EQ(Cities(), All);
  EXPECT_FALSE(P.Field("city")->KeyValueStates()->HaveHiddenKeys());

  // Opened again: "a" unchecked and applied.
  Screen.Click(AtButton);
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(F->FListValuesCheckingState, (std::vector<bool>{true, true, true}));
  F->FListValuesCheckingState[0] = false;
  F->bOkClick(nullptr);
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible());
  EXPECT_TRUE(P.Field("city")->KeyValueStates()->HaveHiddenKeys());
  const std::vector<std::string> Rows = Cities();
  EXPECT_EQ(std::count(Rows.begin(), Rows.end(), "a"), 0);
  EXPECT_EQ(std::count(Rows.begin(), Rows.end(), "b"), 1);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(2, 3)->Value), S("7")) << "N/b 2022 first";

  // The list shows the filter it made.
  Screen.Click(AtButton);
  ASSERT_TRUE(F->Visible());
  EXPECT_EQ(F->FListValuesCheckingState, (std::vector<bool>{false, true, true}));
  F->bCancelClick(nullptr);
  Application->ProcessMessages();
}

// The city list left open while the data reloads with a city in front of
// the others, or while the fields are made anew: the list closes and lets
// go of its field; opened again it lists the new keys and hides the one
// unchecked.
TEST(PivotGridInteract, FilterListClosesWhenTheDataReloads)
{
  enum TChange { cReload, cFieldsRebuilt };
  for (TChange Change : {cReload, cFieldsRebuilt}) {
    SCOPED_TRACE(Change == cReload ? "reload" : "fields rebuilt");
    TSalesPivot P;
    TOnScreen Screen(P);
    TPivotGridEh& G = *P.Grid;
    TFilterDropDownForm* F = G.GetFilterDropDownForm();
    auto OpenCityList = [&] {
      const TRect Name = G.CalcCellRect(1, 2, true);
      const TRect Button = G.CalcFilterButtonRect(Name);
      Screen.Click(Screen.At(&G, TPoint((Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2)));
    };
    OpenCityList();
    ASSERT_TRUE(F->Visible());
    ASSERT_EQ(NamesOf(F->BaseList()), (Names{"a", "b", "c"}));
    F->FListValuesCheckingState[0] = false;
    if (Change == cReload) {
      P.Query->Close();
      P.Query->SQL()->SetText(S("select * from (") + S(SalesSql()) +
                              S(") s union all select 'N', '0', 2022, 1 order by 1, 2, 3"));
      P.Query->Open();
      P.DS->LoadAndBuildPivotData();
    } else {
      P.DS->PivotFields()->AddAllPivotFields(true);
      P.DS->LoadAndBuildPivotData();
    }
    Application->ProcessMessages();
    EXPECT_FALSE(F->Visible()) << "the list of the old data is closed";
    EXPECT_EQ(G.InTitleFilterPivotField(), nullptr) << "no field of the old data is kept";
    F->bOkClick(nullptr);   // a late OK applies nothing
    Application->ProcessMessages();
    EXPECT_FALSE(P.Field("city")->KeyValueStates()->HaveHiddenKeys());
    if (Change != cReload)
      continue;
    OpenCityList();
    ASSERT_TRUE(F->Visible());
    ASSERT_EQ(NamesOf(F->BaseList()), (Names{"0", "a", "b", "c"}));
    F->FListValuesCheckingState[1] = false;
    F->bOkClick(nullptr);
    Application->ProcessMessages();
    std::vector<std::string> Cities;
    for (const String& T : VisibleColumn(G, 1))
      Cities.push_back(T.toStdString());
    EXPECT_EQ(std::count(Cities.begin(), Cities.end(), "a"), 0);
    EXPECT_EQ(std::count(Cities.begin(), Cities.end(), "0"), 1);
  }
}

// Typing into a data cell as a user does, with Enter or Escape to end;
// the source table and the rebuilt pivot show what reached them, and a
// refused edit says why in a message. N/a 2022 is 10 at (2, 3); the N
// subtotal of 2022 is 17 at (2, 5); N/b 2023 has no record at (4, 4).
TEST(PivotGridInteract, EditsReachTheSourceTableOnlyWhereAllowed)
{
  enum THandler { hNone, hAllow, hAllowSelfStored };
  struct TCase {
    const char* What;
    THandler Handler;
    Integer Col, Row;
    const char* Typed;
    int EndKey;
    const char* Message;   // a part of the refusal's text, "" for none
    const char* NA2022;    // N/a 2022 after it (the cell and the source)
    const char* N2022;     // N's 2022 subtotal after it
  };
  const TCase Cases[] = {
    {"read-only without a handler", hNone, 2, 3, "12", Qt::Key_Return, "", "10", "17"},
    {"allowed: written and rebuilt", hAllow, 2, 3, "12", Qt::Key_Return, "", "12", "19"},
    {"Escape applies nothing", hAllow, 2, 3, "12", Qt::Key_Escape, "", "10", "17"},
    {"a subtotal is refused", hAllow, 2, 5, "30", Qt::Key_Return, "Итоговое значение", "10", "17"},
    {"no source record", hAllow, 4, 4, "3", Qt::Key_Return, "нет записи", "10", "17"},
    {"a text the field refuses", hAllow, 2, 3, "x", Qt::Key_Return, "x", "10", "17"},
    {"the handler stores it itself", hAllowSelfStored, 2, 3, "12", Qt::Key_Return, "", "10", "17"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TSalesPivot P;
    TOnScreen Screen(P);
    TPivotGridEh& G = *P.Grid;
    std::vector<std::string> Stored;
    if (C.Handler != hNone)
      G.OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* Params) {
        Params->SetCanModify(true);
      };
    if (C.Handler == hAllowSelfStored)
      G.OnSetDataCellEditorValue = [&](TCustomPivotGridEh*, Integer, Integer,
                                       TPivotDataCellEditorSetValueParamsEh* Params) {
        Stored.push_back(Params->EditValue().toStdString());
        EXPECT_EQ(VarToStr(Params->RowsAxisPos()[1]), S("a"));
        EXPECT_EQ(VarToStr(Params->ColsAxisPos()[0]), S("2022"));
        EXPECT_EQ(Params->ValuesAxisPos(), 0);
        Params->SetUpdateInternalTables(false);
      };
    gui_test::MessageBoxRecorder Boxes;
    Screen.Click(Screen.Cell(C.Col, C.Row, 30));
    ASSERT_EQ(G.Col(), C.Col);
    gui_test::Type(&G, S(C.Typed));
    Application->ProcessMessages();
    ASSERT_TRUE(G.EditorMode());
    EXPECT_EQ(G.InplaceEditor()->ReadOnly(), C.Handler == hNone);
    gui_test::Key(&G, C.EndKey);
    Application->ProcessMessages();
    EXPECT_FALSE(G.EditorMode());
    if (*C.Message) {
      ASSERT_EQ(Boxes.Requests.size(), 1u);
      EXPECT_TRUE(Boxes.Requests[0].Text.contains(S(C.Message))) << Boxes.Requests[0].Text.toStdString();
    } else {
      EXPECT_TRUE(Boxes.Requests.empty());
    }
    EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(2, 3)->Value).toStdString(), C.NA2022);
    EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(2, 5)->Value).toStdString(), C.N2022);
    TPivotMemTableEh* Source = P.DS->SourceTable();
    ASSERT_TRUE(Source->Locate(S("year;region;city"), VarArrayOf({2022, S("N"), S("a")}), TLocateOptions()));
    EXPECT_EQ(Source->FieldByName(S("amount"))->AsString().toStdString(), C.NA2022);
    EXPECT_NE(Source->State(), dsEdit) << "no record left half-edited";
    if (C.Handler == hAllowSelfStored) {
      EXPECT_EQ(Stored, (std::vector<std::string>{"12"}));
    }
  }
}

// A typed value goes back only where it becomes the cell's value exactly:
// a Sum over one record. S/c 2023 (4, 6) sums two records, the count
// column (3, 3) counts one; N/b 2022 (2, 4) and N/a 2023 (4, 3) are single
// records, the latter showing one character: the typed text replaces it
// in the order typed.
TEST(PivotGridInteract, EditsWrittenBackOnlyWhereExact)
{
  struct TCase {
    const char* What;
    Integer Col, Row;
    const char* Typed;
    const char* Message;   // a part of the refusal's text, "" for none
    const char* Shown;     // the cell after it
    const char* Amounts;   // the source table's amounts after it
  };
  const TCase Cases[] = {
    {"a sum over two records is refused", 4, 6, "12", "нескольких записей", "7", "10 5 7 3 4"},
    {"a count is never written into the amount", 3, 3, "5", "вычисляется по записям", "1", "10 5 7 3 4"},
    {"a sum over one record is written", 2, 4, "8", "", "8", "10 5 8 3 4"},
    {"typed over a one-character value", 4, 3, "123", "", "123", "10 123 7 3 4"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TSalesPivot P;
    TOnScreen Screen(P);
    TPivotGridEh& G = *P.Grid;
    G.OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* Params) {
      Params->SetCanModify(true);
    };
    gui_test::MessageBoxRecorder Boxes;
    Screen.TypeInto(C.Col, C.Row, C.Typed, Qt::Key_Return);
    if (*C.Message) {
      ASSERT_EQ(Boxes.Requests.size(), 1u);
      EXPECT_TRUE(Boxes.Requests[0].Text.contains(S(C.Message))) << Boxes.Requests[0].Text.toStdString();
    } else {
      EXPECT_TRUE(Boxes.Requests.empty());
    }
    EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(C.Col, C.Row)->Value).toStdString(), C.Shown);
    TPivotMemTableEh* Source = P.DS->SourceTable();
    std::string Amounts;
    for (Source->First(); !Source->Eof(); Source->Next())
      Amounts += (Amounts.empty() ? "" : " ") + Source->FieldByName(S("amount"))->AsString().toStdString();
    EXPECT_EQ(Amounts, C.Amounts);
  }
}

// A refusal's box takes the focus from the editor, which closes the editor
// while the refusal is still being shown: the value is refused once, with
// one box, and nothing reaches the source.
TEST(PivotGridInteract, RefusalBoxTakingTheFocusIsShownOnce)
{
  TSalesPivot P;
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  G.OnGetDataCellEditorParams = [](TCustomPivotGridEh*, Integer, Integer, TPivotDataCellEditorParamsEh* Params) {
    Params->SetCanModify(true);
  };
  // The box as a window of its own with the focus.
  TForm* Box = new TForm(Application, 0);
  auto* BoxEdit = new TEdit(Box);
  BoxEdit->SetParent(Box);
  gui_test::MessageBoxRecorder Boxes;
  Boxes.OnShow = [&](const TMessageBoxRequest&) {
    Box->Show();
    BoxEdit->SetFocus();
    Application->ProcessMessages();
  };
  Screen.TypeInto(4, 6, "12", Qt::Key_Return);
  EXPECT_EQ(Boxes.Requests.size(), 1u);
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(4, 6)->Value), S("7"));
  delete Box;
}

// Scrolled into N's block, the region column shows N's caption at the top;
// a press on its sign collapses N and brings N's line to the top, a press
// beside the sign is the grid's as always.
TEST(PivotGridInteract, GroupCaptionAtTheTopCollapsesItsGroup)
{
  const char* Sql =
    "select region::varchar(20) as region, city::varchar(20) as city, yr as year, amount "
    "from (values ('N', 'a', 2022, 10), ('N', 'b', 2022, 7), ('N', 'd', 2022, 2), ('N', 'e', 2022, 1), "
    "             ('S', 'c', 2023, 3)) as t(region, city, yr, amount)";
  TSalesPivot P(Sql, false);
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  G.SetBounds(0, 0, 500, 5 * G.GetDefaultRowHeight());
  Application->ProcessMessages();
  // Rows from 2: N/a, N/b, N/d, N/e, N total, S/c, S total, grand total.
  ASSERT_EQ(G.VisPivotRowCount(), 10);
  G.SafeSetTopRow(3);
  ASSERT_EQ(G.TopRow(), 3);
  TRect Caption;
  ASSERT_TRUE(G.RowGroupCaptionRect(0, Caption));
  EXPECT_FALSE(G.RowGroupCaptionRect(1, Caption)) << "the last row field has none";
  ASSERT_TRUE(G.RowGroupCaptionRect(0, Caption));

  Screen.Click(Screen.At(&G, TPoint(Caption.Left + 40, (Caption.Top + Caption.Bottom) / 2)));
  EXPECT_EQ(G.VisPivotRowCount(), 10) << "beside the sign nothing collapses";

  Screen.Click(Screen.At(&G, TPoint(Caption.Left + 5, (Caption.Top + Caption.Bottom) / 2)));
  EXPECT_EQ(G.VisPivotRowCount(), 6);
  EXPECT_EQ(G.TopRow(), 2) << "N's line at the top";
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(0, 2)->Value), S("N"));
  EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(2, 2)->Value), S("20"));
}

// Columns year, city: the level glyph of the "year" name closes every
// year to its total column and opens them again.
TEST(PivotGridInteract, ColumnNameGlyphClosesAndOpensTheLevel)
{
  TSalesPivot P(SalesSql(), false);
  P.DS->PivotDataStructBeginUpdate();
  P.DS->RowFields()->Delete(1);
  P.DS->ColumnFields()->Add(S("city"));
  P.DS->PivotDataStructEndUpdate();
  P.DS->BuildPivotData();
  TOnScreen Screen(P);
  TPivotGridEh& G = *P.Grid;
  TPivotCellEh* Year = G.GetVisPivotGridArray(1, 0);
  ASSERT_EQ(Year->PivotField, P.Field("year"));
  ASSERT_EQ(Year->HorzAggrLevelCol, 1);
  const Integer Open = G.VisPivotColCount();
  Screen.Click(Screen.Cell(1, 0, 5));
  EXPECT_LT(G.VisPivotColCount(), Open);
  EXPECT_FALSE(G.GetVisPivotGridArray(1, 0)->Expanded);
  Screen.Click(Screen.Cell(1, 0, 5));
  EXPECT_EQ(G.VisPivotColCount(), Open);
  EXPECT_TRUE(G.GetVisPivotGridArray(1, 0)->Expanded);
}

// The keyboard opens and closes groups from the current cell: Ctrl with +
// or - (number pad or typewriter keys) for the row groups of its line,
// Ctrl+Shift for the column groups of its column; the current cell stays on
// the group's line. A plain - stays typing.
TEST(PivotGridInteract, KeysExpandAndCollapseTheCurrentGroup)
{
  TSalesPivot P;
  TTestPivotGridEh& G = *P.Grid;
  TOnScreen Screen(P);
  struct TCase {
    const char* Name;
    int QtKey;
    Qt::KeyboardModifiers Mods;
    std::vector<const char*> Rows;
  };
  const Qt::KeyboardModifiers Pad = Qt::KeypadModifier;
  // The current cell: the data cell of N/b.
  G.FocusCell(G.StartDataCol(), G.StartDataRow() + 1, true);
  const TCase Cases[] = {
    {"plain minus types", Qt::Key_Minus, Qt::NoModifier, {"N", "", "N Итог", "S", "S Итог", "Общий итог"}},
    {"Ctrl+minus closes N", Qt::Key_Minus, Qt::ControlModifier | Pad, {"N Итог", "S", "S Итог", "Общий итог"}},
    {"again: nothing more is open around it", Qt::Key_Minus, Qt::ControlModifier, {"N Итог", "S", "S Итог", "Общий итог"}},
    {"Ctrl+plus opens it", Qt::Key_Plus, Qt::ControlModifier | Pad, {"N", "", "N Итог", "S", "S Итог", "Общий итог"}},
    {"typewriter minus closes", Qt::Key_Minus, Qt::ControlModifier, {"N Итог", "S", "S Итог", "Общий итог"}},
    {"typewriter = (plus) opens", Qt::Key_Equal, Qt::ControlModifier, {"N", "", "N Итог", "S", "S Итог", "Общий итог"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    gui_test::Key(&G, C.QtKey, C.Mods, C.Mods == Qt::NoModifier ? S("-") : QString());
    if (G.EditorMode())
      gui_test::Key(&G, Qt::Key_Escape);
    Application->ProcessMessages();
    std::vector<String> Expected;
    for (const char* R : C.Rows)
      Expected.push_back(S(R));
    EXPECT_EQ(Regions(G), Expected);
    // The current cell is on N's lines still.
    TPivotCellEh* Line = G.GetVisPivotGridArray(0, G.Row());
    EXPECT_EQ(VarToStr(Line->Value), S("N"));
  }

  // Ctrl+Shift: the columns, year then region, rows by city; 2023 closes.
  P.DS->PivotDataStructBeginUpdate();
  P.DS->ColumnFields()->Add(S("region"));
  P.DS->RowFields()->Delete(0);
  P.DS->PivotDataStructEndUpdate();
  P.DS->BuildPivotData();
  const Integer Before = G.FullVisPivotColCount();
  G.FocusCell(G.StartDataCol() + 6, G.StartDataRow(), true);   // 2023, S, sum
  gui_test::Key(&G, Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier | Pad);
  Application->ProcessMessages();
  EXPECT_LT(G.FullVisPivotColCount(), Before);
  EXPECT_EQ(G.AxisCellDisplayText(G.Col(), 1, G.GetVisPivotGridArray(G.Col(), 1)), S("2023 Итог"));
  gui_test::Key(&G, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier | Pad);
  Application->ProcessMessages();
  EXPECT_EQ(G.FullVisPivotColCount(), Before);
}
