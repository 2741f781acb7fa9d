// DBGridEhMouseTest.cpp: a TDBGridEh over a query of the test server driven
// by the mouse as a user drives it: title clicks that sort through a form's
// handler, Ctrl+clicks sorting by several columns once Ctrl is let go, a
// title press that stays a click or becomes a column move, sizing by a
// border and the double click that fits a width, check boxes toggled by a
// click, and the click events.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

using namespace dbgrid_test;

namespace {

// Kinds with ties, so that a second sort column shows.
void MakeMouseTables()
{
  ExecAll({
    "drop table if exists ms_part",
    "create table ms_part (id int4 primary key, s_kind varchar(10), n_qty int4, s_name varchar(40),"
    " b_data bytea, b_done boolean)",
    "insert into ms_part values (1, 'B', 5, 'Шайба', '\\x01', true), (2, 'A', 7, 'Болт', '\\x02', false),"
    " (3, 'B', 2, 'Гайка', '\\x03', false), (4, 'A', 1, 'Винт', '\\x04', true)",
  });
}

std::string MouseForm(const std::string& Options, const std::string& Extra = "")
{
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  ClientHeight = 300
  ClientWidth = 520
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 500
    Height = 280
    TabOrder = 0
    Options = [)" + Options + R"(]
    DataSource = PartsSource
    IndicatorOptions = []
)" + Extra + R"(    Columns = <
      item
        FieldName = 's_kind'
        Title.Caption = 'Вид'
        Width = 80
      end
      item
        FieldName = 'n_qty'
        Title.Caption = 'Количество'
        Width = 80
      end
      item
        FieldName = 's_name'
        Title.Caption = 'Наименование'
        Width = 120
      end
      item
        FieldName = 'b_data'
        Title.Caption = 'Данные'
        Width = 60
      end
      item
        FieldName = 'b_done'
        Title.Caption = 'Готово'
        Width = 60
      end>
  end
  object PartsSource: TDataSource
    DataSet = Parts
  end
  object Parts: TADOQuery
    SQL.Strings = (
      'select id, s_kind, n_qty, s_name, b_data, b_done from ms_part order by id')
  end
end
)";
}

const char* const ListOptions = "dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection";

class DBGridEhMouseTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    MakeMouseTables();
    // No mouse action may end in an error box.
    Application->OnException = [](TObject*, Exception& E) { ADD_FAILURE() << E.Message().toStdString(); };
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    DBGridFormTest::TearDown();
  }
  void Open(const std::string& Options = ListOptions, const std::string& Extra = "")
  {
    ReadForm(MouseForm(Options, Extra));
    OpenAndShow();
  }
  void Send(QEvent::Type Type, TPoint At, Qt::MouseButton Button, Qt::MouseButtons Held,
            Qt::KeyboardModifiers Mods)
  {
    SendGridMouse(Grid, Type, At, Button, Held, Mods);
  }
  void Press(TPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Send(QEvent::MouseButtonPress, At, Button, Button, Mods);
  }
  void MoveTo(TPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Send(QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton, Mods);
  }
  void Release(TPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Send(QEvent::MouseButtonRelease, At, Button, Qt::NoButton, Mods);
  }
  void Click(TPoint At, Qt::MouseButton Button = Qt::LeftButton, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Press(At, Button, Mods);
    Release(At, Button, Mods);
    Application->ProcessMessages();
  }
  void DoubleClick(TPoint At)
  {
    Press(At);
    Release(At);
    Send(QEvent::MouseButtonDblClick, At, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Release(At);
    Application->ProcessMessages();
  }
  void CtrlKey(QEvent::Type Type)
  {
    QKeyEvent E(Type, Qt::Key_Control, Type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(gui_test::KeyTarget(Grid), &E);
    if (Type == QEvent::KeyRelease)
      gui_test::ReleaseModifiers();
  }
  TPoint CellCentre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  // The point just left of the border after column ACol in the title row.
  TPoint TitleBorder(Integer ACol)
  {
    const TRect R = Grid->CalcCellRect(ACol, 0);
    return TPoint(R.Right - 1, (R.Top + R.Bottom) / 2);
  }
  // The ids in the order the grid shows the rows.
  std::vector<Integer> ShownIds()
  {
    std::vector<Integer> Ids;
    const TBookmark Back = Parts->GetBookmark();
    Parts->DisableControls();
    for (Parts->First(); !Parts->Eof(); Parts->Next())
      Ids.push_back(Parts->FieldByName(QStringLiteral("id"))->AsInteger());
    Parts->GotoBookmark(Back);
    Parts->EnableControls();
    return Ids;
  }
  std::vector<std::string> ColumnFields()
  {
    std::vector<std::string> Fields;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      Fields.push_back(Grid->Columns()->Columns(I)->FieldName().toStdString());
    return Fields;
  }
  // A form's sorting: the marked columns, in their order, to the query.
  void SortLikeAForm(std::vector<std::string>& Log)
  {
    Grid->OnSortMarkingChanged = [this, &Log](TObject*) {
      Log.push_back("sort:" + SortOfMarkers(Grid).toStdString());
      Parts->SetSort(SortOfMarkers(Grid));
    };
  }
  Integer CurrentId() { return Parts->FieldByName(QStringLiteral("id"))->AsInteger(); }
};

TEST_F(DBGridEhMouseTest, TitleClickRunsItsSequenceAndTheFormSorts)
{
  Open();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  std::vector<std::string> Log;
  Grid->OnTitleBtnClick = [&](TObject*, Integer ACol, TColumnEh* Column) {
    Log.push_back("button:" + std::to_string(ACol) + " marker:" + std::to_string(Column->Title()->SortMarker()));
  };
  Grid->OnTitleClick = [&](TColumnEh* Column) {
    Log.push_back("title:" + std::to_string(Column->Index()) +
                  " marker:" + std::to_string(Column->Title()->SortMarker()));
  };
  SortLikeAForm(Log);

  Press(CellCentre(1, 0));
  EXPECT_TRUE(Grid->TitlePressed()) << "the title is a button held down";
  EXPECT_EQ(Grid->PressedDataCol(), 1);
  Release(CellCentre(1, 0));
  Application->ProcessMessages();
  EXPECT_FALSE(Grid->TitlePressed());
  // Numbers sort descending first.
  EXPECT_EQ(Log, (std::vector<std::string>{"button:1 marker:0", "sort:n_qty DESC", "title:1 marker:1"}));
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{2, 1, 3, 4}));

  Log.clear();
  Click(CellCentre(1, 0));
  EXPECT_EQ(Log, (std::vector<std::string>{"button:1 marker:1", "sort:n_qty ASC", "title:1 marker:2"}));
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{4, 3, 1, 2}));

  // Another column takes the sort over, texts ascending first.
  Log.clear();
  Click(CellCentre(2, 0));
  EXPECT_EQ(Log.at(1), "sort:s_name ASC");
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{2, 4, 3, 1}));

  // A press let go elsewhere is no click.
  Log.clear();
  Press(CellCentre(1, 0));
  MoveTo(CellCentre(1, 2));
  EXPECT_FALSE(Grid->TitlePressed()) << "off the title the button springs back";
  Release(CellCentre(1, 2));
  Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());
}

TEST_F(DBGridEhMouseTest, TitleOfAColumnThatCannotBeComparedStillReachesTheForm)
{
  Open();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  std::vector<std::string> Log;
  SortLikeAForm(Log);
  Grid->OnTitleBtnClick = [&](TObject*, Integer ACol, TColumnEh*) { Log.push_back("button:" + std::to_string(ACol)); };
  Grid->OnTitleClick = [&](TColumnEh* Column) {
    Log.push_back("title:" + std::to_string(Column->Index()));
    // The form sorts by its own means.
    Parts->SetSort(QStringLiteral("id DESC"));
  };
  ASSERT_NO_THROW(Click(CellCentre(3, 0)));
  EXPECT_EQ(Log, (std::vector<std::string>{"button:3", "title:3"}));
  EXPECT_EQ(Grid->Columns()->Columns(3)->Title()->SortMarker(), smNoneEh);
  EXPECT_FALSE(Grid->SortMarking());
  EXPECT_FALSE(Grid->Tracking());
  EXPECT_FALSE(Grid->MouseCapture()) << "the release went to its end";
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{4, 3, 2, 1}));
  // The next click on a comparable title works as ever.
  Log.clear();
  Click(CellCentre(0, 0));
  EXPECT_EQ(Log, (std::vector<std::string>{"button:0", "sort:s_kind ASC", "title:0"}));
}

// Ctrl+clicks collect markers; the sort runs once, when Ctrl goes up or the
// grid loses the focus.
TEST_F(DBGridEhMouseTest, CtrlClicksSortBySeveralColumnsOnceCtrlIsLetGo)
{
  struct Case {
    const char* Name;
    bool ByFocus;
  };
  for (const Case& C : {Case{"Ctrl released", false}, Case{"focus lost", true}}) {
    SCOPED_TRACE(C.Name);
    Open(ListOptions);
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 290, 60, 10);
    std::vector<std::string> Log;
    SortLikeAForm(Log);
    Grid->SetFocus();
    Application->ProcessMessages();

    CtrlKey(QEvent::KeyPress);
    Click(CellCentre(0, 0), Qt::LeftButton, Qt::ControlModifier);
    Click(CellCentre(1, 0), Qt::LeftButton, Qt::ControlModifier);
    Click(CellCentre(1, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(Log.empty()) << "nothing sorts while Ctrl is held";
    EXPECT_TRUE(Grid->SortMarking());
    EXPECT_EQ(Grid->Columns()->Columns(0)->Title()->SortMarker(), smUpEh);
    EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smUpEh) << "down, then up";
    EXPECT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 3, 4}));

    if (C.ByFocus) {
      Other->SetFocus();
      Application->ProcessMessages();
      CtrlKey(QEvent::KeyRelease);
    } else {
      CtrlKey(QEvent::KeyRelease);
    }
    Application->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"sort:s_kind ASC, n_qty ASC"}));
    EXPECT_FALSE(Grid->SortMarking());
    EXPECT_EQ(ShownIds(), (std::vector<Integer>{4, 2, 3, 1}));
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhMouseTest, PlainClickAfterCtrlClicksSortsByOneColumnAtOnce)
{
  Open();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  std::vector<std::string> Log;
  SortLikeAForm(Log);
  Click(CellCentre(0, 0), Qt::LeftButton, Qt::ControlModifier);
  Click(CellCentre(2, 0));
  EXPECT_EQ(Log, (std::vector<std::string>{"sort:s_name ASC"}));
  EXPECT_FALSE(Grid->SortMarking());
  EXPECT_EQ(Grid->Columns()->Columns(0)->Title()->SortMarker(), smNoneEh);
}

// A press on a title button that wanders three pixels is still a click; a
// fourth pixel makes it a column move, and the button lets go.
TEST_F(DBGridEhMouseTest, TitlePressStaysAClickUpToThreePixels)
{
  struct Case {
    Integer DX, DY;
    bool Moves;
  };
  for (const Case& C : {Case{3, 0, false}, Case{0, 3, false}, Case{-3, 3, false}, Case{4, 0, true},
                        Case{0, -4, true}}) {
    SCOPED_TRACE(::testing::Message() << "dx " << C.DX << " dy " << C.DY);
    Open();
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    Integer Buttons = 0, Titles = 0;
    Grid->OnTitleBtnClick = [&](TObject*, Integer, TColumnEh*) { ++Buttons; };
    Grid->OnTitleClick = [&](TColumnEh*) { ++Titles; };
    const TPoint At = CellCentre(1, 0);
    Press(At);
    MoveTo(TPoint(At.X + C.DX, At.Y + C.DY));
    EXPECT_EQ(Grid->GridState() == gsColMovingEh, C.Moves);
    EXPECT_EQ(Grid->TitlePressed(), !C.Moves);
    Release(TPoint(At.X + C.DX, At.Y + C.DY));
    Application->ProcessMessages();
    EXPECT_EQ(Buttons, C.Moves ? 0 : 1);
    EXPECT_EQ(Titles, 1) << "a move that lands in its own place is a plain click";
    EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"s_kind", "n_qty", "s_name", "b_data", "b_done"}));
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhMouseTest, DraggedTitleMovesItsColumn)
{
  struct Case {
    bool TitleButton;
    Integer Target;   // the column whose right half the drag ends over
    std::vector<std::string> Fields;
  };
  const Case Cases[] = {
    {true, 2, {"s_kind", "s_name", "n_qty", "b_data", "b_done"}},
    {false, 2, {"s_kind", "s_name", "n_qty", "b_data", "b_done"}},
    {false, 3, {"s_kind", "s_name", "b_data", "n_qty", "b_done"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "button " << C.TitleButton << " to " << C.Target);
    Open();
    Grid->ColumnDefValues()->Title()->SetTitleButton(C.TitleButton);
    std::vector<std::pair<Integer, Integer>> Moved;
    Grid->OnColumnMoved = [&](TObject*, Integer From, Integer To) { Moved.push_back({From, To}); };
    Integer Titles = 0;
    Grid->OnTitleClick = [&](TColumnEh*) { ++Titles; };
    const TPoint At = CellCentre(1, 0);
    const TRect R = Grid->CalcCellRect(C.Target, 0);
    const TPoint To(R.Right - 5, At.Y);
    // Quick, as a user drags: no timer tick between the moves and the release.
    Press(At);
    MoveTo(TPoint(At.X + 4, At.Y));
    MoveTo(TPoint((At.X + To.X) / 2, At.Y));
    MoveTo(To);
    Release(To);
    Application->ProcessMessages();
    EXPECT_EQ(ColumnFields(), C.Fields);
    EXPECT_EQ(Moved, (std::vector<std::pair<Integer, Integer>>{{1, C.Target}}));
    EXPECT_EQ(Titles, 0) << "a drag that moved a column is no title click";
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhMouseTest, BorderDragSizesTheColumn)
{
  struct Case {
    bool Traced;
    Integer DX;
    Integer Width;
  };
  for (const Case& C : {Case{false, 30, 110}, Case{true, 30, 110}, Case{false, -20, 60}, Case{true, -20, 60}}) {
    SCOPED_TRACE(::testing::Message() << "traced " << C.Traced << " by " << C.DX);
    Open(std::string(ListOptions) + ", dgColumnResize");
    if (C.Traced)
      Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghTraceColSizing});
    Integer Titles = 0;
    Grid->OnTitleClick = [&](TColumnEh*) { ++Titles; };
    const TPoint At = TitleBorder(0);
    const Integer Before = Grid->Columns()->Columns(0)->Width();
    ASSERT_EQ(Before, 80);
    Press(At);
    ASSERT_EQ(Grid->GridState(), gsColSizingEh);
    MoveTo(TPoint(At.X + C.DX, At.Y));
    // Traced sizing shows the new width while the mouse moves.
    EXPECT_EQ(Grid->Columns()->Columns(0)->Width(), C.Traced ? C.Width : Before);
    Release(TPoint(At.X + C.DX, At.Y));
    Application->ProcessMessages();
    EXPECT_EQ(Grid->Columns()->Columns(0)->Width(), C.Width);
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
    EXPECT_EQ(Titles, 0) << "sizing is no title click";
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhMouseTest, DoubleClickOnTheBorderFitsTheWidth)
{
  for (const bool Optimize : {true, false}) {
    SCOPED_TRACE(Optimize ? "fits" : "plain double click");
    Open(std::string(ListOptions) + ", dgColumnResize");
    if (Optimize)
      Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghDblClickOptimizeColWidth});
    Integer DblClicks = 0;
    Grid->OnDblClick = [&](TObject*) { ++DblClicks; };
    Grid->Columns()->Columns(2)->SetWidth(300);
    Application->ProcessMessages();
    DoubleClick(TitleBorder(2));
    const Integer Width = Grid->Columns()->Columns(2)->Width();
    if (Optimize) {
      EXPECT_LT(Width, 300);
      EXPECT_GE(Width, Grid->Canvas()->TextWidth(QStringLiteral("Наименование")));
      EXPECT_EQ(DblClicks, 0) << "fitting is not the form's double click";
    } else {
      EXPECT_EQ(Width, 300);
      EXPECT_EQ(DblClicks, 1);
    }
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhMouseTest, ClickMovesToTheCellAndFiresCellClick)
{
  Open("dgTitles, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection");
  std::vector<std::string> Log;
  Grid->OnCellClick = [&](TColumnEh* Column) { Log.push_back("cell:" + Column->FieldName().toStdString()); };
  Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { Log.push_back("down"); };
  Click(CellCentre(2, 3));
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
  EXPECT_EQ(Log, (std::vector<std::string>{"down", "cell:s_name"}));
  Log.clear();
  Click(CellCentre(1, 1), Qt::RightButton);
  EXPECT_EQ(CurrentId(), 1) << "a right press moves the record too";
  EXPECT_EQ(Log, (std::vector<std::string>{"down"})) << "only the left button clicks a cell";
}

TEST_F(DBGridEhMouseTest, ClickOnACheckBoxCellTogglesItOnRelease)
{
  Open("dgEditing, dgTitles, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection");
  TColumnEh* Done = Grid->Columns()->Columns(4);
  Done->SetCheckboxes(true);
  Application->ProcessMessages();
  ASSERT_EQ(Done->GetBarType(), ctCheckboxes);
  TField* F = Parts->FieldByName(QStringLiteral("b_done"));
  // The driver gives booleans as characters: the column says which is which.
  if (F->DataType() != ftBoolean)
    Done->KeyList()->SetText(QStringLiteral("1\n0"));
  Click(CellCentre(4, 2));
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_TRUE(F->AsBoolean()) << "false became true";
  // A press and a release on different cells toggle nothing.
  Press(CellCentre(4, 1));
  Release(CellCentre(4, 2));
  Application->ProcessMessages();
  Parts->SetRecNo(1);
  EXPECT_TRUE(F->AsBoolean());
  // Stepping by double click only: single clicks leave it.
  Done->SetDblClickNextVal(true);
  Click(CellCentre(4, 3));
  EXPECT_FALSE(F->AsBoolean());
  DoubleClick(CellCentre(4, 3));
  EXPECT_TRUE(F->AsBoolean());
}

// A column's cell buttons are the data grid's own kind: a handler set on
// one hears the grid, the column and the button a click in a cell pressed.
TEST_F(DBGridEhMouseTest, CellButtonHandlersHearTheGridAndTheColumn)
{
  Open("dgTitles, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection");
  TColumnEh* Name = Grid->Columns()->Columns(2);
  ASSERT_NE(Name->CellButtons(), nullptr);
  TDBGridCellButtonEh* Button = Name->CellButtons()->Add();
  Button->SetWidth(16);
  EXPECT_EQ(Name->CellButtons()->CellButton(0), Button);
  std::vector<std::string> Log;
  Button->SetOnMouseDown([&](TCustomDBGridEh* G, TColumnEh* Column, TDBGridCellButtonEh* B, TMouseButton, TShiftState,
                             TPoint, TCellButtonMouseParamsEh*, bool&) {
    Log.push_back(std::string("down ") + (G == Grid ? "grid " : "? ") + Column->FieldName().toStdString() +
                  (B == Button ? " button" : " ?"));
  });
  Button->SetOnMouseClick([&](TCustomDBGridEh* G, TColumnEh* Column, TDBGridCellButtonEh* B, TMouseButton, TShiftState,
                              TPoint, TCellButtonMouseParamsEh* Params, bool&) {
    Log.push_back(std::string("click ") + (G == Grid ? "grid " : "? ") + Column->FieldName().toStdString() +
                  (B == Button ? " button" : " ?") + " row " + std::to_string(Params->FCell.Y));
  });
  Application->ProcessMessages();
  const TRect R = Grid->CalcCellRect(2, 3);
  Click(TPoint(R.Right - 8, (R.Top + R.Bottom) / 2));
  EXPECT_EQ(Log, (std::vector<std::string>{"down grid s_name button", "click grid s_name button row 3"}));
  // A handler taken away is gone from the plain button too.
  Button->SetOnMouseClick(nullptr);
  EXPECT_FALSE(bool(Button->OnMouseClick));
  EXPECT_FALSE(bool(Button->GetOnMouseClick()));

  // Read back typed, a handler goes to a second button and hears that one.
  TDBGridCellButtonEh* Second = Name->CellButtons()->Add();
  Second->SetWidth(16);
  Second->SetOnMouseDown(Button->GetOnMouseDown());
  Log.clear();
  Application->ProcessMessages();
  Click(TPoint(R.Right - 24, (R.Top + R.Bottom) / 2));
  Click(TPoint(R.Right - 8, (R.Top + R.Bottom) / 2));
  EXPECT_EQ(Log, (std::vector<std::string>{"down grid s_name button", "down grid s_name ?"}))
      << "each button is named as the one pressed";
  // A plain handler, as a description binds it, reads back typed.
  std::vector<TCellButtonEh*> Asked;
  Second->OnGetEnabledState = [&](TCustomDBAxisGridEh* G, TAxisBarEh* Bar, TCellButtonEh* B, bool& Enabled) {
    Asked.push_back(B);
    Enabled = G == Grid && Bar == Name;
  };
  bool Enabled = false;
  Second->GetOnGetEnabledState()(Grid, Name, Second, Enabled);
  EXPECT_TRUE(Enabled);
  EXPECT_EQ(Asked, (std::vector<TCellButtonEh*>{Second}));
  EXPECT_FALSE(bool(Second->GetOnDraw()));
}

} // namespace

namespace {

const char* const MultiRowOptions =
  "dgTitles, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgMultiSelect";
const char* const MultiCellOptions = "dgTitles, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection, dgMultiSelect";

class DBGridEhMouseSelectionTest : public DBGridEhMouseTest {
protected:
  // The ids of the selected records, in their order.
  std::vector<Integer> SelectedIds()
  {
    std::vector<Integer> Ids;
    const TBookmark Back = Parts->GetBookmark();
    Parts->DisableControls();
    for (Integer I = 0; I < Grid->SelectedRows()->Count(); ++I) {
      Parts->GotoBookmark(Grid->SelectedRows()->Items(I));
      Ids.push_back(CurrentId());
    }
    Parts->GotoBookmark(Back);
    Parts->EnableControls();
    return Ids;
  }
  bool CellSelected(Integer DataCol, Integer Id)
  {
    const TBookmark Back = Parts->GetBookmark();
    Parts->DisableControls();
    Parts->Locate(QStringLiteral("id"), Variant(Id), {});
    const bool Result = Grid->Selection()->DataCellSelected(DataCol, Parts->GetBookmark());
    Parts->GotoBookmark(Back);
    Parts->EnableControls();
    return Result;
  }
  std::vector<Integer> SelectedColumns()
  {
    std::vector<Integer> Result;
    for (Integer I = 0; I < Grid->Selection()->Columns()->Count(); ++I)
      Result.push_back(Grid->Selection()->Columns()->Items(I)->Index());
    return Result;
  }
};

} // namespace

// Row selection as the multi-select list forms have it: a click selects one
// record, Shift a range from it, Ctrl toggles one; a right click keeps it all.
TEST_F(DBGridEhMouseSelectionTest, ShiftAndCtrlClicksSelectRecords)
{
  Open(MultiRowOptions);
  struct Step {
    const char* What;
    Integer Row;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Mods;
    std::vector<Integer> Selected;
    Integer Current;
  };
  const Step Steps[] = {
    {"a click", 2, Qt::LeftButton, Qt::NoModifier, {2}, 2},
    {"Shift down to the fourth", 4, Qt::LeftButton, Qt::ShiftModifier, {2, 3, 4}, 4},
    {"Ctrl on the third", 3, Qt::LeftButton, Qt::ControlModifier, {2, 4}, 3},
    {"Ctrl on the first", 1, Qt::LeftButton, Qt::ControlModifier, {1, 2, 4}, 1},
    {"Shift from there to the third", 3, Qt::LeftButton, Qt::ShiftModifier, {1, 2, 3, 4}, 3},
    {"right on a selected row", 2, Qt::RightButton, Qt::NoModifier, {1, 2, 3, 4}, 2},
    {"a plain click leaves one", 4, Qt::LeftButton, Qt::NoModifier, {4}, 4},
    {"right on an unselected row", 1, Qt::RightButton, Qt::NoModifier, {4}, 1},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.What);
    Click(CellCentre(1, S.Row), S.Button, S.Mods);
    EXPECT_EQ(SelectedIds(), S.Selected);
    EXPECT_EQ(CurrentId(), S.Current);
    EXPECT_FALSE(Grid->MouseCapture());
    EXPECT_EQ(Grid->GridEhState(), dgsNormal);
  }
}

TEST_F(DBGridEhMouseSelectionTest, DragOverRowsSelectsThem)
{
  Open(MultiRowOptions);
  Press(CellCentre(1, 1));
  MoveTo(CellCentre(1, 2));
  MoveTo(CellCentre(1, 3));
  EXPECT_EQ(Grid->GridEhState(), dgsRowSelecting);
  Release(CellCentre(1, 3));
  Application->ProcessMessages();
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 2, 3}));
  // Ctrl keeps the others; the drag gives the rows it passes the state the
  // pressed row took.
  Send(QEvent::MouseMove, CellCentre(1, 4), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  Press(CellCentre(1, 4), Qt::LeftButton, Qt::ControlModifier);
  MoveTo(CellCentre(1, 3), Qt::ControlModifier);
  Release(CellCentre(1, 3), Qt::LeftButton, Qt::ControlModifier);
  Application->ProcessMessages();
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{1, 2, 3, 4}));
}

// Cells: Shift+click spans a rectangle from the current cell; a right click
// inside it keeps it for a menu, anywhere else clears it.
TEST_F(DBGridEhMouseSelectionTest, RectangleByShiftClickAndRightClicks)
{
  struct Case {
    const char* What;
    Integer Col, Row;
    bool Kept;
  };
  for (const Case& C : {Case{"inside", 1, 2, true}, Case{"outside", 0, 4, false}}) {
    SCOPED_TRACE(C.What);
    Open(MultiCellOptions);
    Click(CellCentre(1, 1));
    Click(CellCentre(2, 3), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    EXPECT_TRUE(CellSelected(1, 1));
    EXPECT_TRUE(CellSelected(2, 2));
    EXPECT_TRUE(CellSelected(2, 3));
    EXPECT_FALSE(CellSelected(0, 2));
    EXPECT_FALSE(CellSelected(2, 4));
    Click(CellCentre(C.Col, C.Row), Qt::RightButton);
    EXPECT_EQ(Grid->Selection()->SelectionType(), C.Kept ? gstRectangle : gstNon);
    EXPECT_EQ(CellSelected(2, 3), C.Kept);
    delete Form;
    Form = nullptr;
  }
}

// A press on a title's lower edge selects its column; Ctrl adds one, Shift a
// range; a selected column is the only one a drag can move.
TEST_F(DBGridEhMouseSelectionTest, TitleEdgeSelectsColumns)
{
  Open(MultiCellOptions);
  const auto Edge = [this](Integer ACol) {
    const TRect R = Grid->CalcCellRect(ACol, 0);
    return TPoint((R.Left + R.Right) / 2, R.Bottom - 3);
  };
  Click(Edge(1));
  EXPECT_EQ(SelectedColumns(), (std::vector<Integer>{1}));
  EXPECT_EQ(Grid->GridEhState(), dgsNormal);
  Click(Edge(3), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(SelectedColumns(), (std::vector<Integer>{1, 3}));
  // Shift spans from the last column pressed.
  Click(Edge(0), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(SelectedColumns(), (std::vector<Integer>{0, 1, 2, 3}));
  Click(Edge(2));
  EXPECT_EQ(SelectedColumns(), (std::vector<Integer>{2}));
  // An unselected column stays put when dragged.
  const TPoint At = CellCentre(0, 0);
  Press(At);
  MoveTo(TPoint(At.X + 10, At.Y));
  MoveTo(TPoint(Grid->CalcCellRect(3, 0).Right - 5, At.Y));
  Release(TPoint(Grid->CalcCellRect(3, 0).Right - 5, At.Y));
  Application->ProcessMessages();
  EXPECT_EQ(ColumnFields(), (std::vector<std::string>{"s_kind", "n_qty", "s_name", "b_data", "b_done"}));
}

// Selected columns move as one block, in the order they were selected, after
// the nearest unselected column at the drop place; generated columns take
// the data set's fields with them.
TEST_F(DBGridEhMouseSelectionTest, DraggedSelectedColumnsMoveTogether)
{
  struct Case {
    const char* What;
    bool Generated;
    std::vector<Integer> Select;   // in this order, by Ctrl+click
    Integer Dragged, Target;       // the drag ends over the target's right half
    std::vector<std::string> Fields;
  };
  const Case Cases[] = {
    {"to the right, after the last", false, {1, 3}, 1, 4, {"s_kind", "s_name", "b_done", "n_qty", "b_data"}},
    {"to the left, after the unselected one before", false, {3, 4}, 3, 1, {"s_kind", "b_data", "b_done", "n_qty", "s_name"}},
    {"to the front", false, {2, 4}, 2, 0, {"s_name", "b_done", "s_kind", "n_qty", "b_data"}},
    {"generated columns", true, {1, 3}, 1, 2, {"id", "n_qty", "s_kind", "s_name", "b_data", "b_done"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string Text = MouseForm(MultiCellOptions);
    if (C.Generated) {
      const std::size_t From = Text.find("    Columns = <");
      Text.erase(From, Text.find("      end>\n", From) + 11 - From);
    }
    ReadForm(Text);
    OpenAndShow();
    std::vector<std::pair<Integer, Integer>> Moved;
    Grid->OnColumnMoved = [&](TObject*, Integer From, Integer To) { Moved.push_back({From, To}); };
    const auto Edge = [this](Integer ACol) {
      const TRect R = Grid->CalcCellRect(ACol, 0);
      return TPoint((R.Left + R.Right) / 2, R.Bottom - 3);
    };
    for (std::size_t I = 0; I < C.Select.size(); ++I)
      Click(Edge(C.Select[I]), Qt::LeftButton, I == 0 ? Qt::NoModifier : Qt::ControlModifier);
    ASSERT_EQ(SelectedColumns(), C.Select);
    const TPoint At = CellCentre(C.Dragged, 0);
    const TRect R = Grid->CalcCellRect(C.Target, 0);
    const TPoint To(C.Target < C.Dragged ? R.Left + 5 : R.Right - 5, At.Y);
    Press(At);
    MoveTo(TPoint(At.X + (To.X > At.X ? 4 : -4), At.Y));
    MoveTo(TPoint((At.X + To.X) / 2, At.Y));
    MoveTo(To);
    Release(To);
    Application->ProcessMessages();
    EXPECT_EQ(ColumnFields(), C.Fields);
    EXPECT_TRUE(Moved.empty()) << "a block move is no single column's move";
    if (C.Generated) {
      std::vector<std::string> FieldOrder;
      for (Integer I = 0; I < Parts->FieldCount(); ++I)
        FieldOrder.push_back(Parts->Fields()->Fields(I)->FieldName().toStdString());
      EXPECT_EQ(FieldOrder, C.Fields);
      EXPECT_EQ(Grid->Columns()->State(), csDefault);
    }
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
    delete Form;
    Form = nullptr;
  }
}

// Sizing one of the selected columns by its border sizes every selected
// one; the others keep their widths.
TEST_F(DBGridEhMouseSelectionTest, SizingASelectedColumnSizesAllSelected)
{
  Open(std::string(MultiCellOptions) + ", dgColumnResize");
  const auto Edge = [this](Integer ACol) {
    const TRect R = Grid->CalcCellRect(ACol, 0);
    return TPoint((R.Left + R.Right) / 2, R.Bottom - 3);
  };
  Click(Edge(0));
  Click(Edge(2), Qt::LeftButton, Qt::ControlModifier);
  Click(Edge(3), Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(SelectedColumns(), (std::vector<Integer>{0, 2, 3}));
  const TPoint At = TitleBorder(0);
  const Integer GridWidth = Grid->ColWidths(0);
  Press(At);
  ASSERT_EQ(Grid->GridState(), gsColSizingEh);
  MoveTo(TPoint(At.X + 80 - GridWidth, At.Y));
  Release(TPoint(At.X + 80 - GridWidth, At.Y));
  Application->ProcessMessages();
  std::vector<Integer> Widths;
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
    Widths.push_back(Grid->Columns()->Columns(I)->Width());
  EXPECT_EQ(Widths, (std::vector<Integer>{79, 80, 79, 79, 60})) << "80 pixels less the column line";

  // An unselected column sizes alone.
  Press(TitleBorder(1));
  MoveTo(TPoint(TitleBorder(1).X + 20, At.Y));
  Release(TPoint(TitleBorder(1).X + 20, At.Y));
  Application->ProcessMessages();
  Widths.clear();
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
    Widths.push_back(Grid->Columns()->Columns(I)->Width());
  EXPECT_EQ(Widths, (std::vector<Integer>{79, 100, 79, 79, 60}));
}

// With auto-fit, a sized column takes its room from the next column only,
// or, with dghResizeWholeRightPart, from all columns right of it by their
// shares; the grid stays as wide as its client either way.
TEST_F(DBGridEhMouseTest, SizingUnderAutoFitTakesFromTheRightPart)
{
  for (const bool Whole : {false, true}) {
    SCOPED_TRACE(Whole ? "whole right part" : "next column");
    Open(std::string(ListOptions) + ", dgColumnResize", "    AutoFitColWidths = True\n");
    if (Whole)
      Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghResizeWholeRightPart});
    Application->ProcessMessages();
    const auto Widths = [this] {
      std::vector<Integer> W;
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
        W.push_back(Grid->Columns()->Columns(I)->Width());
      return W;
    };
    const auto Sum = [](const std::vector<Integer>& W) { return std::accumulate(W.begin(), W.end(), 0); };
    const std::vector<Integer> Before = Widths();
    const TPoint At = TitleBorder(1);
    Press(At);
    MoveTo(TPoint(At.X + 40, At.Y));
    Release(TPoint(At.X + 40, At.Y));
    Application->ProcessMessages();
    const std::vector<Integer> After = Widths();
    EXPECT_EQ(After[0], Before[0]) << "left of the sized column nothing moves";
    EXPECT_NEAR(After[1], Before[1] + 40, 1);
    EXPECT_NEAR(Sum(After), Sum(Before), 1);
    if (!Whole) {
      EXPECT_NEAR(After[2], Before[2] - 40, 1);
      EXPECT_EQ(After[3], Before[3]);
      EXPECT_EQ(After[4], Before[4]);
    } else {
      // 120 : 60 : 60 before, the same shares after.
      const Integer Right = After[2] + After[3] + After[4];
      EXPECT_NEAR(Right, Before[2] + Before[3] + Before[4] - 40, 1);
      EXPECT_NEAR(After[2], Right / 2, 1);
      EXPECT_NEAR(After[3], Right / 4, 1);
      EXPECT_NEAR(After[4], Right / 4, 1);
    }
    delete Form;
    Form = nullptr;
  }
}

// With automatic drag mode a press on a selected cell waits: moving starts
// drag and drop of the grid, letting go unmoved clears the selection; a
// press anywhere else selects as without the mode, and the grid's drag mode
// is its own again after every press.
TEST_F(DBGridEhMouseSelectionTest, AutomaticDragStartsFromAPressedSelectedCell)
{
  Open(MultiCellOptions);
  Grid->SetDragMode(dmAutomatic);
  Integer Started = 0;
  Grid->OnStartDrag = [&Started](TObject*, TDragObject*&) { ++Started; };
  const auto SelectRectangle = [this] {
    Click(CellCentre(1, 1));
    Click(CellCentre(2, 3), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
  };

  SelectRectangle();
  Press(CellCentre(2, 2));
  EXPECT_EQ(Grid->DragMode(), dmAutomatic);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstRectangle) << "the press keeps the selection";
  MoveTo(CellCentre(2, 2) + TPoint(12, 0));
  EXPECT_TRUE(Grid->Dragging());
  EXPECT_EQ(Started, 1);
  Grid->EndDrag(false);
  Release(CellCentre(2, 2) + TPoint(12, 0));
  Application->ProcessMessages();

  SelectRectangle();
  Click(CellCentre(2, 2));
  EXPECT_FALSE(Grid->Dragging());
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon) << "let go unmoved: the press selects";

  SelectRectangle();
  Press(CellCentre(0, 4));
  MoveTo(CellCentre(0, 4) + TPoint(12, 0));
  EXPECT_FALSE(Grid->Dragging()) << "an unselected cell drags no data";
  Release(CellCentre(0, 4) + TPoint(12, 0));
  EXPECT_EQ(Started, 1);
  EXPECT_EQ(Grid->DragMode(), dmAutomatic);
}
