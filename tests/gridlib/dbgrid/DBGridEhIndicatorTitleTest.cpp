// DBGridEhIndicatorTitleTest.cpp: the indicator title as a select-all and as
// a menu button with its drop-down sign, the contra column count's checks,
// alternating row colours, the columns' stored order, cell-button
// transparency and the quoted value lists of filters, over a memory table.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

using namespace dbgrid_test;

namespace {

// Fixture with eight records, id 1 to 8 and n_qty three times the id, shown through a data source
// in a grid on a visible form. Tests send mouse events or call setters, then read the grid's state
// or sample pixels. Several expectations rest on these numbers, such as quantity 12 for id 4 and
// record 1 in the first data row.
class DBGridEhIndicatorTitleTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("n_qty"), ftInteger);
    Table->CreateDataSet();
    for (Integer I = 1; I <= 8; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      Table->FieldByName(S("s_name"))->SetAsString(S("Деталь %1").arg(I));
      Table->FieldByName(S("n_qty"))->SetAsInteger(I * 3);
      Table->Post();
    }
    // Appending leaves the table on record 8; the grid must start with record 1 current.
    Table->First();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 460, 320);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 440, 300);
    // Three columns of 100 pixels in a grid 440 wide leave a free strip at the right, which the
    // empty-area test samples. Their order also fixes the indexes the tests use: 0 is id, 1 is
    // s_name, 2 is n_qty.
    for (const char* F : {"id", "s_name", "n_qty"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(100);
    }
    Grid->SetDataSource(Source.get());
    Form->Show();
    // Lets the show and layout messages run first, because the tests take cell rectangles straight
    // away.
    Application->ProcessMessages();
  }
  void TearDown() override
  {
    // The hook is static and its lambdas hold references to a test's locals, so it must go before
    // anything else is torn down or the next test starts.
    TPopupMenu::SetPopupHook(nullptr);
    // The grid goes with its form while the source and table still exist; then the source goes
    // before the table it points to.
    delete Form;
    Form = nullptr;
    Source.reset();
    Table.reset();
    GuiTest::TearDown();
  }
  // Centre of cell (0, 0), where the indicator column meets the title row. It is computed anew on
  // each call because title settings can change the layout between clicks.
  TPoint IndicatorTitle()
  {
    const TRect R = Grid->CalcCellRect(0, 0);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  // A full left click at one point without movement. A test that needs the state between press and
  // release sends the two events itself.
  void Click(TPoint At)
  {
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
    Application->ProcessMessages();
  }
  QImage Snapshot() { return GridSnapshot(Grid); }
  // Turns a Qt pixel into a plain RGB TColor, so it compares directly with constants such as
  // clAqua; a system colour has to pass through ColorToRGB first.
  static TColor Pixel(const QImage& Image, Integer X, Integer Y)
  {
    const QRgb C = Image.pixel(X, Y);
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DBGridEhIndicatorTitleTest, WithoutTitleButtonItSelectsAllAndClears)
{
  Click(IndicatorTitle());
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon) << "only with multi-selection";
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Click(IndicatorTitle());
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
  Click(IndicatorTitle());
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon) << "a second click clears";
  // The form's handler can take the press over.
  bool Seen = false;
  // The previous click cleared the selection, so an unhandled click here would select all again.
  // Finding gstNon afterwards therefore shows that Processed held back the grid's own action.
  Grid->OnIndicatorTitleMouseDown = [&](TCustomDBGridEh*, TGridCoord Cell, TMouseButton, TShiftState, Integer,
                                        Integer, bool& Processed) {
    Seen = Cell == TGridCoord(0, 0);
    Processed = true;
  };
  Click(IndicatorTitle());
  EXPECT_TRUE(Seen);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

TEST_F(DBGridEhIndicatorTitleTest, TitleButtonOpensItsMenuUnderTheCell)
{
  // Owned by the form, so it outlives the hooks and handlers of this test that refer to it.
  auto* Own = new TPopupMenu(Form);
  auto* Refresh = new TMenuItem(Own);
  Refresh->SetCaption(S("Обновить"));
  Own->Items()->Add(Refresh);
  Grid->IndicatorTitle()->SetTitleButton(true);
  Grid->IndicatorTitle()->SetDropdownMenu(Own);

  std::vector<std::string> Captions;
  bool DownWhileUp = false;
  TMenuItem* Choose = nullptr;
  String MenuName;
  // The hook runs inside the click, receives the menu already built, and the item it returns is
  // acted on as the user's choice; nullptr chooses nothing.
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    MenuName = Menu->Name();
    Captions.clear();
    for (Integer I = 0; I < Menu->Items()->Count(); ++I)
      Captions.push_back(Menu->Items()->Items(I)->Caption().toStdString());
    // Has to be read here, since the title is up again once the click returns.
    DownWhileUp = Grid->IndicatorTitle()->Down();
    // The columns' submenu: hide the quantity.
    TMenuItem* Columns = Menu->Items()->Items(0);
    // One item per column, so index 2 is n_qty. With any other count Choose stays null and the
    // assertion after the click stops the test instead of an index going wrong.
    Choose = Columns->Count() == 3 ? Columns->Items(2) : nullptr;
    return Choose;
  });
  Click(IndicatorTitle());
  const std::vector<std::string> Expected{"Видимые столбцы", "Вырезать", "Копировать", "Вставить",
                                          "Удалить", "Выбрать все", "-", "Обновить"};
  EXPECT_EQ(Captions, Expected) << "the columns and the edit commands, then the title's own items";
  // A null Choose also casts to null, so one assertion covers both a missing item and one of the
  // wrong type.
  auto* Item = dynamic_cast<TColumnEhMenuItem*>(Choose);
  ASSERT_NE(Item, nullptr);
  EXPECT_EQ(Item->ColumnEh, Grid->Columns()->Columns(2));
  EXPECT_FALSE(Item->CloseMenuOnClick()) << "the menu stays for the next column";
  EXPECT_EQ(MenuName, S("DBGridEhIndicatorTitlePopupMenu")) << "the process's title menu, not the cells'";
  EXPECT_TRUE(DownWhileUp) << "drawn pressed while the menu is up";
  EXPECT_FALSE(Grid->IndicatorTitle()->Down());
  ASSERT_NE(Choose, nullptr);
  EXPECT_FALSE(Grid->Columns()->Columns(2)->Visible()) << "the chosen column is hidden";

  // The last visible column cannot be hidden from the menu.
  Grid->Columns()->Columns(0)->SetVisible(false);
  // n_qty and id are hidden by now, so item 1, s_name, is the last visible column, and choosing it
  // must change nothing.
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* { return Menu->Items()->Items(0)->Items(1); });
  Click(IndicatorTitle());
  EXPECT_TRUE(Grid->Columns()->Columns(1)->Visible());

  // Multi-level captions are named level by level.
  Grid->Columns()->Columns(0)->SetVisible(true);
  // The bar separates the caption's levels; the menu joins them with " - ".
  Grid->Columns()->Columns(1)->Title()->SetCaption(S("Деталь|Название"));
  Grid->SetUseMultiTitle(true);
  std::vector<std::string> Names;
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    for (Integer I = 0; I < Menu->Items()->Items(0)->Count(); ++I)
      Names.push_back(Menu->Items()->Items(0)->Items(I)->Caption().toStdString());
    return nullptr;
  });
  Click(IndicatorTitle());
  // n_qty is still hidden at this point, so three names also show that hidden columns stay in the
  // list, from where they can be shown again.
  ASSERT_EQ(Names.size(), 3u);
  EXPECT_EQ(Names[1], "Деталь - Название");
  Grid->SetUseMultiTitle(false);

  // The behaviour object's handler builds every grid's menu instead.
  TDBGridEhCenter* Center = GetSharedDBGridEhCenter();
  // Menu is a reference to the pointer, so assigning it replaces the whole menu: the columns and
  // edit commands vanish and the single item of Own remains.
  Center->OnBuildIndicatorTitleMenu = [&](TCustomDBGridEh* G, TPopupMenu*& Menu) {
    EXPECT_EQ(G, Grid);
    Menu = Own;
  };
  // The centre is shared by the process while the handler refers to this test's Own and Grid, so
  // it must be removed on any exit, including a failed assertion.
  ScopeExit Reset([&] { Center->OnBuildIndicatorTitleMenu = nullptr; });
  Captions.clear();
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    for (Integer I = 0; I < Menu->Items()->Count(); ++I)
      Captions.push_back(Menu->Items()->Items(I)->Caption().toStdString());
    return nullptr;
  });
  Click(IndicatorTitle());
  EXPECT_EQ(Captions, std::vector<std::string>{"Обновить"});
  // Removed early as well, because the steps below need the grid's own choice of menu; the second
  // reset at scope end does nothing more.
  Center->OnBuildIndicatorTitleMenu = nullptr;

  // Without items the press is tracked as a title button.
  Grid->IndicatorTitle()->SetDropdownMenu(nullptr);
  // Both sources of items have to be off, the title's own menu and the global one, before there is
  // nothing to pop up. The title button itself stays on.
  Grid->IndicatorTitle()->SetUseGlobalMenu(false);
  TPopupMenu::SetPopupHook([&](TPopupMenu*) -> TMenuItem* {
    ADD_FAILURE() << "an empty menu must not show";
    return nullptr;
  });
  // Press and release are sent separately so that the pressed state can be seen between them.
  SendGridMouse(Grid, QEvent::MouseButtonPress, IndicatorTitle(), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(Grid->GridEhState(), dgsTitleDown);
  SendGridMouse(Grid, QEvent::MouseButtonRelease, IndicatorTitle(), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Grid->GridEhState(), dgsNormal);
}

// The edit commands are enabled as their keys would act, and run them.
TEST_F(DBGridEhIndicatorTitleTest, EditCommandsOfTheTitleMenu)
{
  Grid->IndicatorTitle()->SetTitleButton(true);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->SetEditActions(TGridEditActionsEh{geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
  // Keyed by caption and refilled at each popup, so it describes the latest menu. A caption that
  // is absent reads as false, so expecting true also proves the item is there.
  std::map<std::string, bool> Enabled;
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    Enabled.clear();
    TMenuItem* SelectAll = nullptr;
    for (Integer I = 0; I < Menu->Items()->Count(); ++I) {
      TMenuItem* Item = Menu->Items()->Items(I);
      Enabled[Item->Caption().toStdString()] = Item->Enabled();
      // Found by the library's language constant, then returned as the choice, so the first click
      // both records the states and runs the command.
      if (Item->Caption() == GridLibLanguageConsts()->SelectAll())
        SelectAll = Item;
    }
    return SelectAll;
  });
  Click(IndicatorTitle());
  EXPECT_TRUE(Enabled["Выбрать все"]);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll) << "the command selected everything";
  // Without the command among the grid's edit actions it is offered but disabled.
  Grid->SetEditActions(TGridEditActionsEh{geaCopyEh});
  Click(IndicatorTitle());
  EXPECT_FALSE(Enabled["Выбрать все"]);
  EXPECT_FALSE(Enabled["Вставить"]);
}

TEST_F(DBGridEhIndicatorTitleTest, DropDownSignIsPainted)
{
  const TRect R = Grid->CalcCellRect(0, 0);
  // Counts pixels with a grey level under 100 inside the indicator title, leaving out a one-pixel
  // border so that cell lines do not count.
  const auto DarkPixels = [&](const QImage& Image) {
    Integer Count = 0;
    for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
      for (Integer X = R.Left + 1; X < R.Right - 1; ++X)
        if (qGray(Image.pixel(X, Y)) < 100)
          ++Count;
    return Count;
  };
  const Integer Before = DarkPixels(Snapshot());
  Grid->IndicatorTitle()->SetShowDropDownSign(true);
  const Integer After = DarkPixels(Snapshot());
  // The two snapshots differ just in the sign setting, so the added dark pixels come from the
  // sign; the margin of 4 absorbs small drawing differences.
  EXPECT_GT(After, Before + 4) << "a triangle in the indicator title";
}

TEST_F(DBGridEhIndicatorTitleTest, ContraColumnCountIsChecked)
{
  // A valid count to start from: each refused value below must leave it at 1.
  Grid->SetContraColCount(1);
  EXPECT_EQ(Grid->ContraColCount(), 1);
  struct Case { Integer Value; const char* Error; };
  // With three scrollable columns the limit is strict: 1 and 2 would pass, 3 is already refused. A
  // negative value fails with a different message.
  const Case Cases[] = {{-1, "Grid index out of range"},
                        {3, "Contra column count must be less than scrollable column count"},
                        {5, "Contra column count must be less than scrollable column count"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    try {
      Grid->SetContraColCount(C.Value);
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidGridOperationEh& E) {
      EXPECT_EQ(E.Message().toStdString(), C.Error);
    }
    EXPECT_EQ(Grid->ContraColCount(), 1) << "the count stays";
  }
  // One scrollable column: 0 goes, 1 does not.
  Grid->SetContraColCount(0);
  // Freezing two of three columns leaves one scrollable: 0 is less than 1 and passes, 1 is not and
  // throws. The contra count was dropped to 0 beforehand so that it fits the new limit.
  Grid->SetFrozenCols(2);
  Grid->SetContraColCount(0);
  EXPECT_THROW(Grid->SetContraColCount(1), EInvalidGridOperationEh);
}

TEST_F(DBGridEhIndicatorTitleTest, EvenAndOddRowsTakeTheirColours)
{
  // Samples the n_qty cell four pixels in from its left edge at mid-height. DataRow counts from 0
  // at the top visible row, so row 0 is record 1 only while the grid is not scrolled; all eight
  // records have to fit.
  const auto RowColour = [&](const QImage& Image, Integer DataRow) {
    const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(2), Grid->TopDataOffset() + DataRow);
    return Pixel(Image, R.Left + 4, (R.Top + R.Bottom) / 2);
  };
  Grid->SetEvenRowColor(clYellow);
  Grid->SetOddRowColor(clAqua);
  Table->SetRecNo(8);   // the current row draws as selected; keep it away
  QImage Image = Snapshot();
  EXPECT_EQ(RowColour(Image, 0), clAqua) << "record 1 is odd";
  EXPECT_EQ(RowColour(Image, 1), clYellow);
  EXPECT_EQ(RowColour(Image, 2), clAqua);
  Grid->SetOddRowColor(clYellow);
  Image = Snapshot();
  EXPECT_EQ(RowColour(Image, 0), RowColour(Image, 1)) << "equal colours do not alternate";
  EXPECT_NE(RowColour(Image, 0), clYellow) << "the column's own colour shows";
  // The even colour still counts as set, although equal colours turn the alternation off.
  EXPECT_TRUE(Grid->IsEvenRowColorStored());
}

TEST_F(DBGridEhIndicatorTitleTest, ColumnsIndexRoundTrip)
{
  EXPECT_EQ(Grid->ColumnsIndex().toStdString(), "\"id\",\"s_name\",\"n_qty\"");
  // n_qty goes to place 0 and id to place 1; the unknown name takes no place, and s_name, not
  // mentioned, ends up last.
  Grid->SetColumnsIndex(S("\"n_qty\", \"id\", \"nope\""));
  EXPECT_EQ(Grid->ColumnsIndex().toStdString(), "\"n_qty\",\"id\",\"s_name\"") << "unknown names are skipped";
  // A field named twice moves the same column twice; the later place wins.
  Grid->SetColumnsIndex(S("\"s_name\",\"s_name\""));
  EXPECT_EQ(Grid->ColumnsIndex().toStdString(), "\"n_qty\",\"s_name\",\"id\"");
}

TEST_F(DBGridEhIndicatorTitleTest, ValueListsQuoteTheirElements)
{
  struct Case { Variant Value; const char* Text; };
  // A single value comes back as it is, with its apostrophe untouched. Array elements are each
  // quoted, numbers too, with inner apostrophes doubled and commas between; an empty variant gives
  // an empty string.
  const Case Cases[] = {{Variant(S("O'Brien")), "O'Brien"},
                        {VarArrayOf({Variant(S("A")), Variant(S("O'Brien"))}), "'A','O''Brien'"},
                        {VarArrayOf({Variant(1), Variant(2)}), "'1','2'"},
                        {Variant(), ""}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(VarToQuotedListStrEh(C.Value).toStdString(), C.Text);
  }
}

TEST_F(DBGridEhIndicatorTitleTest, CellButtonsShowThroughOutsideTheCurrentCell)
{
  Grid->SetFocus();
  const Integer Row = Grid->Row();
  const Integer Col = Grid->Col();
  struct Case { Integer Col, Row; bool Filter; bool RowHighlight; Integer Transparency; };
  // 0 is opaque and 80 lets the cell show through. The current cell's button is opaque unless it
  // is a filter button. Another cell of the current row becomes opaque just with row highlighting,
  // and a cell in the next row stays at 80 even then.
  const Case Cases[] = {{Col, Row, false, false, 0},      {Col, Row, true, false, 80},
                        {Col + 1, Row, false, false, 80}, {Col + 1, Row, false, true, 0},
                        {Col, Row + 1, false, true, 80}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Col << "," << C.Row << " " << C.Filter << C.RowHighlight);
    // Set or cleared in each pass, because the grid keeps the option from the case before.
    Grid->SetOptionsEh(C.RowHighlight ? Grid->OptionsEh() + TDBGridEhOptions{dghRowHighlight}
                                      : Grid->OptionsEh() - TDBGridEhOptions{dghRowHighlight});
    EXPECT_EQ(Grid->GetCellButtonTransparency(C.Col, C.Row, C.Filter), C.Transparency);
  }
}

} // namespace

namespace {

TEST_F(DBGridEhIndicatorTitleTest, TheEmptyAreaExtendsTitlesAndRowsWhenAsked)
{
  // Three columns of 100 pixels leave room right of the last one.
  Grid->SetEvenRowColor(clYellow);
  Grid->SetOddRowColor(clAqua);
  // Moves the current row, which draws as selected, away from the first two data rows sampled
  // below.
  Table->SetRecNo(8);
  const TRect Last = Grid->CalcCellRect(Grid->DataColToGridCol(2), 0);
  const Integer X = Last.Right + 40;
  ASSERT_LT(X, Grid->ClientWidth());
  // X lies right of the last column, where no cell exists, so column 0 of the same row supplies
  // the vertical middle.
  const auto At = [&](const QImage& Image, Integer GridRow) {
    const TRect R = Grid->CalcCellRect(0, GridRow);
    return Pixel(Image, X, (R.Top + R.Bottom) / 2);
  };
  // The title colour may be a system colour; it is resolved to RGB to be comparable with a pixel.
  const TColor Title = ColorToRGB(Grid->TitleParams()->Color());
  QImage Image = Snapshot();
  EXPECT_NE(At(Image, 0), Title) << "by default the grid's colour";
  EXPECT_EQ(At(Image, Grid->TopDataOffset()), ColorToRGB(Grid->Color()));
  Grid->GridLineParams()->SetHorzEmptySpaceStyle(deshExtendTitleWideSpaceEh);
  Image = Snapshot();
  EXPECT_EQ(At(Image, 0), Title) << "the title reaches across";
  EXPECT_EQ(At(Image, Grid->TopDataOffset()), ColorToRGB(Grid->Color())) << "the rows do not";
  Grid->GridLineParams()->SetHorzEmptySpaceStyle(deshExtendGridWideSpaceEh);
  Image = Snapshot();
  EXPECT_EQ(At(Image, Grid->TopDataOffset()), clAqua) << "the odd record's colour";
  EXPECT_EQ(At(Image, Grid->TopDataOffset() + 1), clYellow);
}

// A sort marked on a column whose values the dataset holds as keys must be
// done outside the dataset; the marked columns' values in sort order.
TEST_F(DBGridEhIndicatorTitleTest, SortMarkedColumnsTellHowToSort)
{
  // Lets both columns carry a marker at once; the index given to GetSortValue runs over these
  // marked columns.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghMultiSortMarking});
  TColumnEh* Name = Grid->Columns()->Columns(1);
  TColumnEh* Qty = Grid->Columns()->Columns(2);
  // The order of marking sets the sort order: n_qty is marked first and gets index 0, s_name gets
  // index 1, the reverse of their places in the grid.
  Qty->Title()->SetSortMarker(smDownEh);
  Name->Title()->SetSortMarker(smUpEh);
  EXPECT_FALSE(Grid->RequireExternalSorting()) << "plain fields sort in the dataset";
  // Record 4 holds quantity 4 * 3 = 12 and the name ending in 4, the two values read next.
  Table->Locate(S("id"), Variant(4), {});
  Variant V;
  Grid->GetSortValue(V, 0);
  EXPECT_EQ(V.AsInteger(), 12);
  Grid->GetSortValue(V, 1);
  EXPECT_EQ(VarToStr(V), S("Деталь 4"));
  // Two columns are marked, so the valid indexes are 0 and 1.
  EXPECT_THROW(Grid->GetSortValue(V, 2), EListError);

  // Quantities shown by name through a key list.
  Qty->KeyList()->SetText(S("3\n6\n12"));
  Qty->PickList()->SetText(S("мало\nсредне\nмного"));
  EXPECT_EQ(Qty->GetBarType(), ctKeyPickList);
  EXPECT_TRUE(Grid->RequireExternalSorting());
  // n_qty keeps its key list but loses its marker; s_name, a plain field, is the one still marked.
  Qty->Title()->SetSortMarker(smNoneEh);
  EXPECT_FALSE(Grid->RequireExternalSorting()) << "only marked columns count";
}

} // namespace
