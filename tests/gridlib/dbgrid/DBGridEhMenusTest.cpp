// DBGridEhMenusTest.cpp: the popup menu a TDBGridEh shows for a right click
// in each of its areas and for the menu key, the aggregate menu of a footer
// changing the footer's kind of total, and menus built in the process's menu.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

using namespace dbgrid_test;

namespace {

QString Mn(const char* Text) { return QString::fromUtf8(Text); }

// A menu that records where it was shown instead of showing itself.
class TRecordingMenu : public TPopupMenu {
public:
  explicit TRecordingMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}
  void Popup(Integer X, Integer Y) override
  {
    Shown.push_back(TPoint(X, Y));
    Captions.clear();
    for (Integer I = 0; I < Items()->Count(); ++I)
      Captions.push_back(Items()->Items(I)->Caption());
  }
  std::vector<TPoint> Shown;
  QStringList Captions;
};

TRecordingMenu* NewMenu(TComponent* Owner, std::initializer_list<const char*> Captions)
{
  auto* M = new TRecordingMenu(Owner);
  for (const char* C : Captions) {
    auto* Item = new TMenuItem(M);
    Item->SetCaption(Mn(C));
    M->Items()->Add(Item);
  }
  return M;
}

class DBGridEhMenusTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    std::string Text = ItemsForm();
    Text.insert(Text.find("    DataSource = PartsSource\n"), "    FooterRowCount = 1\n    SumList.Active = True\n");
    const std::string Qty = "        Title.Caption = 'Количество'\n";
    Text.insert(Text.find(Qty) + Qty.size(),
                "        Footer.RunTimeCustomizable = True\n        Footer.ValueType = fvtSum\n");
    const std::string Name = "        Title.Caption = 'Наименование'\n";
    Text.insert(Text.find(Name) + Name.size(), "        Footer.RunTimeCustomizable = True\n");
    ReadForm(Text);
    OpenAndShow();
    // Whatever the shown menu is, the hook records it and picks nothing.
    TPopupMenu::SetPopupHook([this](TPopupMenu* Menu) -> TMenuItem* {
      Shown.push_back(Menu);
      ShownCaptions.clear();
      for (Integer I = 0; I < Menu->Items()->Count(); ++I)
        ShownCaptions.push_back(Menu->Items()->Items(I)->Caption());
      return Pick.isEmpty() ? nullptr : Menu->Items()->Find(Pick);
    });
  }
  void TearDown() override
  {
    TPopupMenu::SetPopupHook(nullptr);
    DBGridFormTest::TearDown();
  }
  TPoint CellCentre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  // Footer rows follow the data rows.
  Integer FooterRow() { return Grid->RowCount(); }

  std::vector<TPopupMenu*> Shown;
  QStringList ShownCaptions;
  String Pick;
};

// Which menu a right click finds in each area.
TEST_F(DBGridEhMenusTest, EachAreaFindsItsMenu)
{
  TRecordingMenu* GridMenu = NewMenu(Form, {"Обновить"});
  TRecordingMenu* TitleMenu = NewMenu(Form, {"Сортировать"});
  TRecordingMenu* TitlesMenu = NewMenu(Form, {"Столбцы"});
  TRecordingMenu* ColumnMenu = NewMenu(Form, {"Открыть"});
  TColumnEh* NameCol = Grid->Columns()->Columns(0);
  TColumnEh* DateCol = Grid->Columns()->Columns(3);
  Grid->SetPopupMenu(GridMenu);
  NameCol->Title()->SetPopupMenu(TitleMenu);
  NameCol->SetPopupMenu(ColumnMenu);
  Grid->TitleParams()->SetPopupMenu(TitlesMenu);
  const Integer NameGridCol = Grid->DataColToGridCol(0);
  const Integer DateGridCol = Grid->DataColToGridCol(DateCol->Index());

  struct TCase {
    const char* Where;
    TPoint At;
    TRecordingMenu* Expected;
  };
  const TCase Cases[] = {
    {"title with its own menu", CellCentre(NameGridCol, 0), TitleMenu},
    {"another title: the titles' menu", CellCentre(DateGridCol, 0), TitlesMenu},
    {"data cell of the column with a menu", CellCentre(NameGridCol, 1), ColumnMenu},
    {"data cell of another column", CellCentre(DateGridCol, 1), GridMenu},
    {"footer of a column without the aggregate menu", CellCentre(DateGridCol, FooterRow()), GridMenu},
  };
  for (const TCase& C : Cases) {
    for (TRecordingMenu* M : {GridMenu, TitleMenu, TitlesMenu, ColumnMenu})
      M->Shown.clear();
    bool Handled = false;
    Grid->DoContextPopup(C.At, Handled);
    EXPECT_TRUE(Handled) << C.Where;
    ASSERT_EQ(C.Expected->Shown.size(), 1u) << C.Where;
    const TPoint Screen = Grid->ClientToScreen(C.At);
    EXPECT_EQ(C.Expected->Shown[0].X, Screen.X) << C.Where;
    EXPECT_EQ(C.Expected->Shown[0].Y, Screen.Y) << C.Where;
  }

  // A handler that takes the request keeps every menu away.
  GridMenu->Shown.clear();
  Grid->OnContextPopup = [](TObject*, TPoint, bool& Handled) { Handled = true; };
  bool Handled = false;
  Grid->DoContextPopup(CellCentre(DateGridCol, 1), Handled);
  EXPECT_TRUE(GridMenu->Shown.empty());
  Grid->OnContextPopup = nullptr;

  // The menu key: the current cell's centre.
  Parts->First();
  Grid->SetCol(NameGridCol);
  Grid->SetFocus();
  Application->ProcessMessages();
  ColumnMenu->Shown.clear();
  gui_test::Key(Grid, Qt::Key_Menu);
  ASSERT_EQ(ColumnMenu->Shown.size(), 1u);
  const TPoint Centre = Grid->ClientToScreen(CellCentre(Grid->Col(), Grid->Row()));
  EXPECT_EQ(ColumnMenu->Shown[0].X, Centre.X);
  EXPECT_EQ(ColumnMenu->Shown[0].Y, Centre.Y);

  // A real right click goes the same way, and the plain control's own popup
  // does not come as well.
  GridMenu->Shown.clear();
  const TPoint P = CellCentre(DateGridCol, 2);
  gui_test::Click(Grid, QPoint(P.X, P.Y), Qt::RightButton);
  EXPECT_EQ(GridMenu->Shown.size(), 1u);
}

// The footer's aggregate menu offers what the field allows and changes the
// footer's kind of total; the sum list follows.
TEST_F(DBGridEhMenusTest, AggregateMenuChangesTheFootersTotal)
{
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  TColumnEh* Name = Grid->Columns()->Columns(0);
  const Integer QtyGridCol = Grid->DataColToGridCol(1);
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), CurrToStr(Currency(55.5)));

  Pick = Mn("Среднее");
  bool Handled = false;
  Grid->DoContextPopup(CellCentre(QtyGridCol, FooterRow()), Handled);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(ShownCaptions, QStringList({Mn("Сумма"), Mn("Количество"), Mn("Среднее"), Mn("Нет")}));
  EXPECT_EQ(Qty->Footer()->ValueType(), fvtAvg);
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), CurrToStr(Currency(18.5)));

  // A text field: no sum and no average.
  Pick = Mn("Количество");
  Handled = false;
  Grid->DoContextPopup(CellCentre(Grid->DataColToGridCol(0), FooterRow()), Handled);
  EXPECT_EQ(ShownCaptions, QStringList({Mn("Количество"), Mn("Нет")}));
  EXPECT_EQ(Name->Footer()->ValueType(), fvtCount);
  EXPECT_EQ(Grid->GetFooterValue(0, Name), Mn("3"));
  Pick = Mn("Нет");
  Handled = false;
  Grid->DoContextPopup(CellCentre(QtyGridCol, FooterRow()), Handled);
  EXPECT_EQ(Qty->Footer()->ValueType(), fvtNon);
}

// Built in the process's menu: copies of the grid's items, a separator, the
// aggregate items; the grid's own menu stays as it was and its items work.
TEST_F(DBGridEhMenusTest, BuiltMenuCopiesAndCompletes)
{
  TRecordingMenu* GridMenu = NewMenu(Form, {"Обновить", "Печать"});
  int Refreshes = 0;
  GridMenu->Items()->Items(0)->OnClick = [&](TObject*) { ++Refreshes; };
  // A check item keeps turning itself over in the copy.
  GridMenu->Items()->Items(0)->SetAutoCheck(true);
  auto* Sub = new TMenuItem(GridMenu);
  Sub->SetCaption(Mn("Подробно"));
  GridMenu->Items()->Items(1)->Add(Sub);
  Grid->SetPopupMenu(GridMenu);
  Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);

  Pick = Mn("Обновить");
  bool Handled = false;
  Grid->DoContextPopup(CellCentre(Grid->DataColToGridCol(1), FooterRow()), Handled);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], DBGridEhGlobalPopupMenu());
  // The process's menu holds the items of the last popup.
  QStringList Built;
  for (Integer I = 0; I < DBGridEhGlobalPopupMenu()->Items()->Count(); ++I)
    Built.push_back(DBGridEhGlobalPopupMenu()->Items()->Items(I)->Caption());
  EXPECT_EQ(Built, QStringList({Mn("Обновить"), Mn("Печать"), Mn("-"), Mn("-"), Mn("Сумма"), Mn("Количество"),
                                Mn("Среднее"), Mn("Нет")}));
  EXPECT_EQ(ShownCaptions, Built) << "as shown";
  EXPECT_EQ(Refreshes, 1) << "the copy runs the item's handler";
  EXPECT_TRUE(DBGridEhGlobalPopupMenu()->Items()->Items(0)->AutoCheck());
  EXPECT_TRUE(DBGridEhGlobalPopupMenu()->Items()->Items(0)->Checked()) << "the click checked the copy";
  EXPECT_EQ(DBGridEhGlobalPopupMenu()->Items()->Items(1)->Count(), 1) << "sub-items are copied";
  EXPECT_EQ(GridMenu->Items()->Count(), 2);
  EXPECT_EQ(GridMenu->Items()->Items(1)->Count(), 1);
  EXPECT_TRUE(GridMenu->Shown.empty());

  // The next popup starts from an empty menu.
  Pick.clear();
  Handled = false;
  Grid->DoContextPopup(CellCentre(Grid->DataColToGridCol(3), 1), Handled);
  EXPECT_EQ(DBGridEhGlobalPopupMenu()->Items()->Count(), 3);
}

} // namespace
