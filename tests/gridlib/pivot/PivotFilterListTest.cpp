// PivotFilterListTest.cpp: a pivot field's filter list: key entries with
// check boxes toggled by clicks, select all, apply filtering the data source
// and closing the list, a press dragged off an entry, and its painting.
#include "PivotTestSupport.h"

#include "tests/gridlib/foundation/GridTestSupport.h"

#include <gtest/gtest.h>

using namespace pivottest;
using namespace gridtest;

namespace {

class TFilterHost : public TComponent, public IPivotFilterListOwnerEh {
public:
  explicit TFilterHost(TComponent* AOwner) : TComponent(AOwner) {}
  TPivotFieldEh* InTitleFilterPivotField() const override { return Field; }
  TPivotFieldEh* Field = nullptr;
};

constexpr Integer RowH = 18;

class PivotFilterList : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Rows = {{S("а"), 10, Null, 1, 1.0}, {S("б"), 9, Null, 2, 2.0}, {S("в"), Null, Null, 3, 3.0},
            {S("г"), 10, Null, 4, 4.0}};
    Table = SalesTable(Rows);
    DS.SetDataSet(Table.get());
    DS.PivotFields()->AddAllPivotFields(true);
    DS.RowFields()->Add(S("city"));
    DS.LoadAndBuildPivotData();
    City = DS.PivotFields()->FindFieldByName(S("city"));
    Form = ShownForm(400, 300);
    auto* Host = new TFilterHost(Form);
    Host->Field = City;
    List = new TPopupListboxEh(Host);
    List->SetParent(Form);
    List->SetItemHeight(RowH);
    List->SetBounds(0, 0, 200, RowH * 6);
    List->SetUseItemObjects(true);
    // Select all, the keys (Null, 9, 10), a line, apply: six rows.
    List->Items()->AddObject(S("(Выделить все)"), PivotFilterSpecItemEh(ptFilterSpecSelectAll));
    City->FillFilterValues(List->Items());
    for (Integer I = 1; I < List->Items()->Count(); ++I)
      List->Items()->SetObjects(I, PivotFilterDataItemEh());
    List->Items()->AddObject(String(), PivotFilterSpecItemEh(ptFilterRowLine));
    List->Items()->AddObject(S("OK"), PivotFilterSpecItemEh(ptFilterApply));
  }
  void ClickEntry(Integer Index) { Click(List, 40, Index * RowH + RowH / 2); }
  std::vector<bool> Checks() const
  {
    const auto& C = City->ListValuesCheckingState();
    return std::vector<bool>(C.begin() + 1, C.begin() + 4);
  }
  // Dark pixels in an entry's check box.
  int DarkInBox(TImageCanvas& C, Integer Index)
  {
    int N = 0;
    for (int Y = Index * RowH + 3; Y < Index * RowH + RowH - 3; ++Y)
      for (int X = 4; X < 14; ++X)
        N += qGray(C.Image().pixel(X, Y)) < 100 ? 1 : 0;
    return N;
  }
  std::vector<TSaleRow> Rows;
  std::unique_ptr<TMemTableEh> Table;
  TPivotDataSourceEh DS{nullptr};
  TPivotFieldEh* City = nullptr;
  TForm* Form = nullptr;
  TPopupListboxEh* List = nullptr;
};

} // namespace

TEST_F(PivotFilterList, ClicksToggleKeysAndApplyFilters)
{
  ASSERT_EQ(List->Items()->Strings(1), S("(Пустые)"));
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
  ClickEntry(2);   // 9
  EXPECT_EQ(Checks(), (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(List->IsMouseUpCloseListbox());
  // The list's own keys are unchanged until applied.
  EXPECT_EQ(DS.FilteredRowCount(), 4);

  TImageCanvas C(200, RowH * 6, clFuchsia);
  List->PaintTo(C.Handle(), 0, 0);
  C.SavePng(gui_test::OutputPath(S("pivot_filter_list.png")));
  EXPECT_GT(DarkInBox(C, 1), DarkInBox(C, 2) + 5) << "a checked box shows its mark";
  EXPECT_EQ(C.Image().pixelColor(100, 4 * RowH + RowH / 2).rgb() & 0xFFFFFF, 0xC0C0C0u) << "the line";

  ClickEntry(5);   // apply
  EXPECT_TRUE(List->IsMouseUpCloseListbox());
  EXPECT_FALSE(City->KeyValueStates()->GetItemByKeyValue(9)->Visible());
  EXPECT_EQ(DS.FilteredRowCount(), 3);
  EXPECT_EQ(City->ExpressionStr(), S("='10' OR =Null "));
}

TEST_F(PivotFilterList, SelectAllAndAPressDraggedOff)
{
  ClickEntry(0);   // all checked: uncheck all
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  ClickEntry(3);
  ClickEntry(0);   // one checked: check all
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(List->IsMouseUpCloseListbox());

  // Pressed on one entry, released on another: nothing toggles.
  LeftDown(List, 40, 1 * RowH + 5);
  MoveTo(List, 40, 3 * RowH + 5);
  LeftUp(List, 40, 3 * RowH + 5);
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(City->PopupListboxDownIndex(), -1);

  // Nothing checked and applied: every key shows.
  ClickEntry(0);
  ClickEntry(5);
  EXPECT_FALSE(City->KeyValueStates()->HaveHiddenKeys());
  EXPECT_EQ(DS.FilteredRowCount(), 4);
}
