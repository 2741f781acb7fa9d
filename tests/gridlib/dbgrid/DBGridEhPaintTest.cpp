// DBGridEhPaintTest.cpp: a list form's TDBGridEh over a query of the test
// server, painted and clicked: the current row with and without the focus,
// a row recoloured by the form's handler, odd and even rows, the drawing
// events in their order, sort markers, the indicator, and what a click, a
// double click and a cell button do. Checked by pixel probes.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/StdCtrls.h"
#include "platform/gui/Themes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dbgrid_test;

namespace {

class DBGridEhPaintTest : public DBGridFormTest {
protected:
  void MouseAt(QEvent::Type Type, TPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    QWidget* W = Grid->Widget();
    const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
    const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
    const Qt::MouseButton Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, P, W->mapToGlobal(P), Qt::LeftButton, Buttons, Mods);
    QCoreApplication::sendEvent(W, &E);
  }
  void ClickAt(TPoint At)
  {
    MouseAt(QEvent::MouseButtonPress, At);
    MouseAt(QEvent::MouseButtonRelease, At);
    Application->ProcessMessages();
  }
  TPoint CellCentre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  Integer CurrentId() { return Parts->FieldByName(QStringLiteral("id"))->AsInteger(); }
};

TEST_F(DBGridEhPaintTest, CurrentRowShowsWithAndWithoutTheFocus)
{
  ReadForm(ItemsForm());
  TEdit* Other = ShowWithFocusElsewhere();
  ASSERT_FALSE(Grid->Focused());
  // The probe sits at the right end of the quantity column, past its text.
  const TPoint Current = CellProbe(1, 2);
  const TPoint Below = CellProbe(1, 3);
  QImage Image = Snapshot();
  const TColor Unfocused = PixelAt(Image, Current);
  EXPECT_NE(Unfocused, ColorToRGB(clWindow)) << "always shown, without the focus";
  EXPECT_NE(Unfocused, ColorToRGB(clHighlight)) << "but not as with the focus";
  EXPECT_EQ(PixelAt(Image, Below), ColorToRGB(clWindow));
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_rowselect_unfocused.png"));

  Grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->Focused());
  Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, Current), ColorToRGB(clHighlight));
  EXPECT_EQ(PixelAt(Image, Below), ColorToRGB(clWindow));
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_rowselect_focused.png"));

  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgAlwaysShowSelection});
  Other->SetFocus();
  Application->ProcessMessages();
  Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, Current), ColorToRGB(clWindow)) << "hidden without the focus";
}

// The middle of an element as the active style draws it alone.
TColor ElementColour(TThemedElementDetails Details)
{
  TImageCanvas Canvas(60, 24, clWhite);
  StyleServices()->DrawElement(Canvas.Handle(), Details, TRect(0, 0, 60, 24));
  const QRgb C = Canvas.Image().pixel(30, 12);
  return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
}

// Under a themed selection style the current row is the theme's element:
// the list view's selected item in the focused grid and its selected item
// without the focus otherwise, or the grid theme's selected cell; a form's
// drawing may put the theme's menu highlight into a cell.
TEST_F(DBGridEhPaintTest, ThemedSelectionIsTheThemesElement)
{
  ReadForm(ItemsForm());
  Grid->SelectionDrawParams()->SetSelectionStyle(gsdsListViewThemedEh);
  TEdit* Other = ShowWithFocusElsewhere();
  TCustomStyleServices* S = StyleServices();
  ASSERT_TRUE(S->Enabled());
  const TPoint Current = CellProbe(1, 2);
  const TPoint Below = CellProbe(1, 3);
  EXPECT_EQ(PixelAt(Snapshot(), Current), ElementColour(S->GetElementDetails(tlListItemSelectedNotFocus)));
  Grid->SetFocus();
  Application->ProcessMessages();
  QImage Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, Current), ElementColour(S->GetElementDetails(tlListItemSelected)));
  EXPECT_EQ(PixelAt(Image, Below), ColorToRGB(clWindow));
  // The band runs on through the first column's right end into the next.
  const TRect First = Grid->CalcCellRect(0, 2);
  EXPECT_EQ(PixelAt(Image, TPoint(First.Right - 2, (First.Top + First.Bottom) / 2)), PixelAt(Image, Current));

  Grid->SelectionDrawParams()->SetSelectionStyle(gsdsGridThemedEh);
  EXPECT_EQ(PixelAt(Snapshot(), Current), ElementColour(S->GetElementDetails(tgCellSelected)));

  // Which element a cell's state asks for.
  struct Case {
    TGridSelectionDrawStyleEh Style;
    TGridDrawState State;
    bool Found;
    TThemedElementDetails Details;
  };
  const Case Cases[] = {
      {gsdsListViewThemedEh, {gdSelected}, true, S->GetElementDetails(tlListItemSelected)},
      {gsdsListViewThemedEh, {gdCurrent}, true, S->GetElementDetails(tlListItemSelectedNotFocus)},
      {gsdsListViewThemedEh, {}, false, {}},
      {gsdsGridThemedEh, {gdFocused}, true, S->GetElementDetails(tgCellSelected)},
      {gsdsClassicEh, {gdSelected}, false, {}},
  };
  for (const Case& C : Cases) {
    TThemedElementDetails Details;
    EXPECT_EQ(Grid->GetThemedSelectionElementDetails(C.Style, C.State, Details), C.Found);
    if (C.Found) {
      EXPECT_EQ(Details, C.Details);
    }
  }
  Other->SetFocus();
  Application->ProcessMessages();
  TThemedElementDetails Details;
  ASSERT_TRUE(Grid->GetThemedSelectionElementDetails(gsdsListViewThemedEh, {gdSelected}, Details));
  EXPECT_EQ(Details, S->GetElementDetails(tlListItemSelectedNotFocus)) << "a grid without the focus";

  // The form draws the menu highlight into the quantity cells itself.
  Grid->OnAdvDrawDataCell = [this](TCustomDBGridEh* G, TGridCoord Cell, TGridCoord, TColumnEh* Column, const TRect& R,
                                   TAxisColCellParamsEh*&, bool& Processed) {
    if (Cell.X != 1)
      return;
    G->DrawThemedCellHighlight(R, Column);
    Processed = true;
  };
  Grid->Invalidate();
  EXPECT_EQ(PixelAt(Snapshot(), Below), ElementColour(S->GetElementDetails(tmPopupItemNormal)));
  Grid->SetFocus();
  Application->ProcessMessages();
  Grid->Invalidate();
  EXPECT_EQ(PixelAt(Snapshot(), Below), ElementColour(S->GetElementDetails(tmPopupItemHot)));
  EXPECT_NE(ElementColour(S->GetElementDetails(tmPopupItemHot)), ElementColour(S->GetElementDetails(tmPopupItemNormal)));
}

TEST_F(DBGridEhPaintTest, HandlerRecoloursOneRow)
{
  ReadForm(ItemsForm());
  Form->RecolourId = 12;
  OpenAndShow();
  const QImage Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 3)), ColorToRGB(clYellow)) << "the record with id 12";
  EXPECT_EQ(PixelAt(Image, CellProbe(3, 3)), ColorToRGB(clYellow));
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 2)), ColorToRGB(clWindow));
  EXPECT_EQ(CurrentId(), 10) << "painting other rows leaves the dataset where it was";
}

TEST_F(DBGridEhPaintTest, OddAndEvenRowColours)
{
  ReadForm(ItemsForm());
  Grid->SetOddRowColor(clAqua);
  Grid->SetEvenRowColor(clLime);
  OpenAndShow();
  Parts->Last();
  const QImage Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 1)), ColorToRGB(clAqua)) << "record 1";
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 2)), ColorToRGB(clLime)) << "record 2";
}

// The events of one cell, in order: the grid's cell parameters, the
// column's, then the grid's draw event.
TEST_F(DBGridEhPaintTest, DrawingEventsComeInOrder)
{
  ReadForm(ItemsForm());
  std::vector<std::string> Order;
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  Grid->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
    if (C == Qty)
      Order.push_back("grid params");
  };
  Qty->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
    Order.push_back("column params");
    Background = clRed;
  };
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, Integer DataCol, TColumnEh* C, TGridDrawState) {
    if (C == Qty) {
      Order.push_back("draw " + std::to_string(DataCol));
    }
  };
  OpenAndShow();
  Order.clear();
  const QImage Image = Snapshot();
  ASSERT_GE(Order.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(Order.begin(), Order.begin() + 3)),
            (std::vector<std::string>{"grid params", "column params", "draw 1"}));
  EXPECT_EQ(Order.size(), 9u) << "three rows";
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 3)), ColorToRGB(clRed));
}

// A cell handler that asks the user as the grid paints (a message box,
// answered): the grid is not painted again under its own paint, the toolkit
// warns of nothing, and the grid is drawn whole once the paint is over.
TEST_F(DBGridEhPaintTest, HandlerAskingTheUserAsACellPaintsLeavesTheGridWhole)
{
  ReadForm(ItemsForm());
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  Integer Answer = 0;
  int Drawing = 0, DrawnInside = 0;
  Qty->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
    Background = clRed;
    if (Answer != 0)
      return;
    ++Drawing;
    Grid->Invalidate();
    gui_test::AnswerBox(QStringLiteral("Да"));
    Answer = MessageDlg(QStringLiteral("Пересчитать остатки?"), mtConfirmation, {mbYes, mbNo});
    --Drawing;
  };
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh*, TGridDrawState) { DrawnInside += Drawing; };
  // The grid's paints that begin once the answer is in.
  struct TPaintsAfter : QObject {
    const Integer* Answer;
    QWidget* Grid;
    int Count = 0;
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
      auto* W = qobject_cast<QWidget*>(Watched);
      Count += E->type() == QEvent::Paint && *Answer != 0 && W && (W == Grid || Grid->isAncestorOf(W));
      return false;
    }
  } PaintedAfter;
  Grid->HandleNeeded();
  PaintedAfter.Answer = &Answer;
  PaintedAfter.Grid = Grid->Widget();
  qApp->installEventFilter(&PaintedAfter);
  gui_test::ToolkitWarnings Warnings;
  OpenAndShow();
  ASSERT_TRUE(gui_test::EventsUntil([&] { return Answer != 0; }));
  // The grid invalidated itself as it asked: it paints again after.
  EXPECT_TRUE(gui_test::EventsUntil([&] { return PaintedAfter.Count > 0; }, DrawnInside ? 2000 : gui_test::HangGuardMs));
  qApp->removeEventFilter(&PaintedAfter);
  const std::vector<std::string> Seen = Warnings.End();
  EXPECT_EQ(Answer, mrYes);
  EXPECT_EQ(DrawnInside, 0) << "cells drawn inside the paint that asked";
  EXPECT_EQ(Seen, std::vector<std::string>{});
}

TEST_F(DBGridEhPaintTest, ClickMovesToTheRowAndDoubleClickReachesTheForm)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  ClickAt(CellCentre(1, 3));
  EXPECT_EQ(CurrentId(), 12);
  EXPECT_EQ(Grid->Row(), 3);
  ClickAt(CellCentre(3, 2));
  EXPECT_EQ(CurrentId(), 11);
  MouseAt(QEvent::MouseButtonPress, CellCentre(3, 2));
  MouseAt(QEvent::MouseButtonRelease, CellCentre(3, 2));
  MouseAt(QEvent::MouseButtonDblClick, CellCentre(3, 2));
  MouseAt(QEvent::MouseButtonRelease, CellCentre(3, 2));
  Application->ProcessMessages();
  EXPECT_EQ(Form->DblClicks, 1);
  EXPECT_EQ(CurrentId(), 11);
}

TEST_F(DBGridEhPaintTest, TitleClickGivesTheColumnAndCyclesTheMarker)
{
  ReadForm(ItemsForm());
  // A dataset nobody sorts: the query's class without its features.
  UnregisterDatasetFeaturesEh(TCustomADODataSet::StaticClass());
  ScopeExit Restore([] { RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh()); });
  OpenAndShow();
  ClickAt(CellCentre(1, 0));
  EXPECT_EQ(Form->TitleClicks, (std::vector<Integer>{1}));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh) << "no automatic marking";
  EXPECT_EQ(CurrentId(), 10) << "a title click moves no record";

  // Markers cycle on titles that act as buttons.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  ClickAt(CellCentre(1, 0));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh) << "a title that is no button";
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  ClickAt(CellCentre(1, 0));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh) << "nobody sorts: no marker pretends";
  EXPECT_EQ(Form->TitleClicks, (std::vector<Integer>{1, 1, 1}));
  int Sortings = 0;
  Grid->OnSortMarkingChanged = [&](TObject*) { ++Sortings; };
  ClickAt(CellCentre(1, 0));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smDownEh);
  ClickAt(CellCentre(1, 0));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smUpEh);
  EXPECT_EQ(Sortings, 2);
  EXPECT_EQ(Form->TitleClicks, (std::vector<Integer>{1, 1, 1, 1, 1}));
  ClickAt(CellCentre(3, 0));
  EXPECT_EQ(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(Form->TitleClicks.back(), 3) << "the column's index, hidden columns counted";

  // The marker sits at the title's right end, in the shared style's colour.
  const QImage Image = Snapshot();
  const TRect R = Grid->CalcCellRect(3, 0);
  TColor Bright, Dark, Fill;
  Grid->Style()->GetSortMarkerColors(smstFrameEh, Grid->Columns()->Columns(3), smDownEh, false, Bright, Dark, Fill);
  Integer Marker = 0;
  for (Integer X = R.Right - 16; X < R.Right - 2; ++X)
    for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
      Marker += PixelAt(Image, TPoint(X, Y)) == ColorToRGB(Dark) ? 1 : 0;
  EXPECT_GE(Marker, 14);
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_sort_marker.png"));
}

TEST_F(DBGridEhPaintTest, CellButtonActsOnTheRowClicked)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  const TRect R = Grid->CalcCellRect(0, 3);
  ClickAt(TPoint(R.Left + 6, (R.Top + R.Bottom) / 2));
  EXPECT_EQ(Form->ButtonRows, (std::vector<Integer>{12})) << "the button at the cell's left end";
  ClickAt(TPoint(R.Right - 10, (R.Top + R.Bottom) / 2));
  EXPECT_EQ(Form->ButtonRows.size(), 1u) << "the rest of the cell is no button";
}

TEST_F(DBGridEhPaintTest, IndicatorShowsTheCurrentRecordAndNumbers)
{
  ReadForm(ItemsForm());
  Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh});
  OpenAndShow();
  Parts->SetRecNo(2);
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_indicator.png"));
  const auto DarkIn = [&](TRect R) {
    Integer Dark = 0;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
        Dark += qGray(Image.pixel(X, Y)) < 80 ? 1 : 0;
    return Dark;
  };
  const TRect Cur = Grid->CalcCellRect(0, 2);
  const TRect Other = Grid->CalcCellRect(0, 3);
  // The arrow is a gradient of grey, lighter than the numbers' ink.
  const auto InkIn = [&](TRect R) {
    Integer Ink = 0;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
        Ink += qGray(Image.pixel(X, Y)) < 128 ? 1 : 0;
    return Ink;
  };
  EXPECT_GT(InkIn(TRect(Cur.Right - 11, Cur.Top, Cur.Right - 1, Cur.Bottom)), 4) << "the glyph";
  EXPECT_EQ(InkIn(TRect(Other.Right - 11, Other.Top, Other.Right - 1, Other.Bottom)), 0);
  EXPECT_GT(DarkIn(TRect(Other.Left, Other.Top, Other.Right - 11, Other.Bottom)), 0) << "the number 3";

  // A step below one shows every number instead of dividing by zero.
  Grid->IndicatorParams()->SetRecNoShowStep(0);
  const QImage Every = Snapshot();
  Integer Dark = 0;
  for (Integer X = Other.Left; X < Other.Right - 11; ++X)
    for (Integer Y = Other.Top + 2; Y < Other.Bottom - 2; ++Y)
      Dark += qGray(Every.pixel(X, Y)) < 80 ? 1 : 0;
  EXPECT_GT(Dark, 0);
}

// Dark pixels (text) inside a cell, its edges left out.
Integer DarkPixels(const QImage& Image, TRect R)
{
  Integer Dark = 0;
  for (Integer X = R.Left + 1; X < R.Right - 1; ++X)
    for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
      Dark += qGray(Image.pixel(X, Y)) < 100 ? 1 : 0;
  return Dark;
}

// Five rows, the first three made on the same day.
std::string DuplicatesSql()
{
  return "select g as id, ''x'' || g as s_name, g * 10 as n_qty, ''x'' as group_name,"
         " case when g <= 3 then date ''2026-01-01'' when g = 4 then date ''2026-02-01''"
         " else date ''2026-03-01'' end as d_made from generate_series(1, 5) g order by g";
}

// Equal dates down a column show once; no line parts them. A handler
// that makes every value the same hides all but the first; the rows are
// compared by what the handler gives.
TEST_F(DBGridEhPaintTest, HiddenDuplicatesShowOnceWithoutLines)
{
  ReadForm(ItemsForm("", DuplicatesSql()));
  TColumnEh* Made = Grid->Columns()->Columns(3);
  Made->SetHideDuplicates(true);
  OpenAndShow();
  Parts->Last();
  QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_hide_duplicates.png"));
  // The last row is the current one, in the highlight: rows 1 to 4 are read.
  const auto Text = [&](Integer Row) { return DarkPixels(Image, Grid->CalcCellRect(3, Row)); };
  EXPECT_GT(Text(1), 0) << "the first of the equal dates";
  EXPECT_EQ(Text(2), 0);
  EXPECT_EQ(Text(3), 0);
  EXPECT_GT(Text(4), 0) << "another date";
  // The line under a cell: gone between equal names, kept elsewhere.
  const TColor Line = ColorToRGB(Grid->GridLineColors()->GetBrightColor());
  const auto LineUnder = [&](Integer Col, Integer Row) {
    const TRect R = Grid->CalcCellRect(Col, Row);
    return PixelAt(Image, TPoint((R.Left + R.Right) / 2, R.Bottom - 1));
  };
  EXPECT_EQ(LineUnder(3, 1), ColorToRGB(clWindow));
  EXPECT_EQ(LineUnder(3, 2), ColorToRGB(clWindow));
  EXPECT_EQ(LineUnder(3, 3), Line);
  EXPECT_EQ(LineUnder(1, 1), Line) << "other columns keep their lines";

  std::vector<String> Asked;
  Made->OnGetHideDuplicatesValue = [&](TCustomDBGridEh* G, TColumnEh* C, Variant& Value) {
    EXPECT_EQ(G, Grid);
    EXPECT_EQ(C, Made);
    Asked.push_back(Value.AsString());
    Value = 1;
  };
  Grid->Invalidate();
  Image = Snapshot();
  EXPECT_GT(Text(1), 0);
  EXPECT_EQ(Text(4), 0) << "equal by the handler's value";
  EXPECT_NE(std::find(Asked.begin(), Asked.end(), Made->Field()->DisplayText()), Asked.end());

  // Switched off, every row shows its date again.
  Made->SetHideDuplicates(false);
  Image = Snapshot();
  for (Integer Row = 1; Row <= 4; ++Row)
    EXPECT_GT(Text(Row), 0) << Row;
}

// A handler that draws the cell itself and asks for the standard content:
// the background it chose, the column's text, a duplicate left out.
TEST_F(DBGridEhPaintTest, DefaultDrawColumnCellForHandlers)
{
  ReadForm(ItemsForm("", DuplicatesSql()));
  TColumnEh* Made = Grid->Columns()->Columns(3);
  Made->SetHideDuplicates(true);
  Grid->OnDrawColumnCell = [&](TObject*, const TRect& Rect, Integer DataCol, TColumnEh* Column, TGridDrawState State) {
    if (Column != Made)
      return;
    Grid->Canvas()->Brush()->SetColor(clYellow);
    Grid->Canvas()->Font()->SetColor(clBlack);
    Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  };
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect});
  OpenAndShow();
  Parts->Last();
  Grid->SetSelectedIndex(1);
  const QImage Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, CellProbe(3, 1)), ColorToRGB(clYellow));
  EXPECT_EQ(PixelAt(Image, CellProbe(3, 2)), ColorToRGB(clYellow));
  EXPECT_GT(DarkPixels(Image, Grid->CalcCellRect(3, 1)), 0);
  EXPECT_EQ(DarkPixels(Image, Grid->CalcCellRect(3, 2)), 0) << "equal to the row above";
  EXPECT_GT(DarkPixels(Image, Grid->CalcCellRect(3, 4)), 0);
}

// An OnAdvDrawDataCell handler that takes every cell and asks for the
// default drawing paints the grid as the grid does alone: hidden
// duplicates, merged lines, the selection and the form's cell event once
// per cell.
TEST_F(DBGridEhPaintTest, AdvancedHandlerGetsTheDefaultDrawing)
{
  ReadForm(ItemsForm("", DuplicatesSql()));
  Grid->Columns()->Columns(3)->SetHideDuplicates(true);
  Integer Drawn = 0;
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh*, TGridDrawState) { ++Drawn; };
  OpenAndShow();
  Parts->Last();
  Drawn = 0;
  const QImage Alone = Snapshot();
  const Integer DrawnAlone = Drawn;
  ASSERT_GT(DrawnAlone, 0);

  Integer Taken = 0;
  Grid->OnAdvDrawDataCell = [&](TCustomDBGridEh* G, TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column,
                                const TRect& AreaRect, TAxisColCellParamsEh*& Params, bool& Processed) {
    EXPECT_EQ(Params, G->GetCurColCellParams());
    G->DefaultDrawColumnDataCell(Cell, AreaCell, Params, AreaRect, Column);
    Processed = true;
    ++Taken;
  };
  Grid->Invalidate();
  Drawn = 0;
  const QImage Handled = Snapshot();
  EXPECT_EQ(Taken, DrawnAlone);
  EXPECT_EQ(Drawn, DrawnAlone) << "the form's cell event once per cell";
  EXPECT_TRUE(Handled == Alone) << "the same picture";
  EXPECT_EQ(DarkPixels(Handled, Grid->CalcCellRect(3, 2)), 0) << "a duplicate stays hidden";

  // A handler that draws nothing leaves the form's cell event out.
  Grid->OnAdvDrawDataCell = [](TCustomDBGridEh*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                               TAxisColCellParamsEh*&, bool& Processed) { Processed = true; };
  Grid->Invalidate();
  Drawn = 0;
  Snapshot();
  EXPECT_EQ(Drawn, 0);
}

// The focus frame goes round the focused cell, or round the whole current
// row with row selection, only while the grid has the focus and the
// selection parameters ask for it; a handler that draws the cell itself
// still gets it.
TEST_F(DBGridEhPaintTest, FocusFrameGoesRoundTheFocusedCell)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  Grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->Focused());
  // Pixels of a cell that differ between two pictures.
  const auto EdgeDiffers = [&](const QImage& A, const QImage& B, Integer ACol, Integer ARow) {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    Integer N = 0;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        N += A.pixel(X, Y) != B.pixel(X, Y) ? 1 : 0;
    return N;
  };
  struct Case {
    bool RowSelect;
    bool Processed;
  };
  for (const Case& K : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(K.RowSelect ? "rows" : "cells") + (K.Processed ? ", drawn by the form" : ""));
    Grid->SetOptions(K.RowSelect ? Grid->Options() + TDBGridOptions{dgRowSelect}
                                 : Grid->Options() - TDBGridOptions{dgRowSelect});
    Grid->OnAdvDrawDataCell = nullptr;
    if (K.Processed)
      Grid->OnAdvDrawDataCell = [](TCustomDBGridEh* G, TGridCoord, TGridCoord, TColumnEh*, const TRect& AreaRect,
                                   TAxisColCellParamsEh*&, bool& Processed) {
        G->Canvas()->Brush()->SetColor(clYellow);
        G->Canvas()->FillRect(AreaRect);
        Processed = true;
      };
    Grid->SetSelectedIndex(1);
    Grid->SelectionDrawParams()->SetDrawFocusFrame(true);
    Grid->Invalidate();
    const QImage Framed = Snapshot();
    Grid->SelectionDrawParams()->SetDrawFocusFrame(false);
    Grid->Invalidate();
    const QImage Plain = Snapshot();
    const Integer CurRow = Grid->Row();
    EXPECT_GT(EdgeDiffers(Framed, Plain, Grid->Col(), CurRow), 0) << "the focused cell";
    EXPECT_EQ(EdgeDiffers(Framed, Plain, Grid->Col(), CurRow + 1), 0) << "the row below";
    EXPECT_EQ(EdgeDiffers(Framed, Plain, 3, CurRow) > 0, K.RowSelect) << "another cell of the row";
  }
  Grid->OnAdvDrawDataCell = nullptr;
  Grid->SelectionDrawParams()->SetDrawFocusFrameStored(false);

  // Without the focus no frame.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 290, 60, 10);
  Other->SetFocus();
  Application->ProcessMessages();
  Grid->SelectionDrawParams()->SetDrawFocusFrame(true);
  Grid->Invalidate();
  const QImage Framed = Snapshot();
  Grid->SelectionDrawParams()->SetDrawFocusFrame(false);
  Grid->Invalidate();
  EXPECT_EQ(EdgeDiffers(Framed, Snapshot(), Grid->Col(), Grid->Row()), 0);
}

// An OnDrawDataCell handler of generated columns that paints its own
// background gets the field's text from DefaultDrawDataCell: two pixels in
// from the left, three from the right for a right-aligned field, two from
// the top.
TEST_F(DBGridEhPaintTest, DefaultDrawDataCellForHandlers)
{
  std::string Text = ItemsForm();
  const std::size_t From = Text.find("    Columns = <");
  Text.erase(From, Text.find("    object RowDetailData", From) - From);
  ReadForm(Text);
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect});
  Integer Calls = 0;
  Grid->OnDrawDataCell = [&](TObject*, const TRect& Rect, TField* Field, TGridDrawState State) {
    ++Calls;
    Grid->Canvas()->Brush()->SetColor(clYellow);
    Grid->Canvas()->FillRect(Rect);
    Grid->Canvas()->Font()->SetColor(clBlack);
    Grid->DefaultDrawDataCell(Rect, Field, State);
  };
  OpenAndShow();
  ASSERT_EQ(Grid->Columns()->State(), csDefault);
  EXPECT_GT(Calls, 0);
  Parts->Last();
  Grid->SetSelectedIndex(0);
  const QImage Image = Snapshot();
  // The ink's extent in a cell.
  const auto Ink = [&](const char* FieldName, Integer ARow) {
    Integer Col = -1;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Columns(I)->FieldName() == QString::fromLatin1(FieldName))
        Col = Grid->DataColToGridCol(I);
    const TRect R = Grid->CalcCellRect(Col, ARow);
    TRect Box(R.Right, R.Bottom, R.Left - 1, R.Top - 1);
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        if (qGray(Image.pixel(X, Y)) < 100) {
          Box.Left = std::min(Box.Left, X);
          Box.Right = std::max(Box.Right, X);
          Box.Top = std::min(Box.Top, Y);
        }
    return std::make_pair(R, Box);
  };
  const auto [NameCell, NameInk] = Ink("s_name", 1);
  EXPECT_EQ(PixelAt(Image, TPoint(NameCell.Right - 3, NameCell.Bottom - 3)), ColorToRGB(clYellow));
  EXPECT_GE(NameInk.Left, NameCell.Left + 2);
  EXPECT_LE(NameInk.Left, NameCell.Left + 4) << "left-aligned from two pixels in";
  EXPECT_GE(NameInk.Top, NameCell.Top + 2);
  ASSERT_EQ(Parts->FieldByName(QStringLiteral("n_qty"))->Alignment(), taRightJustify);
  const auto [QtyCell, QtyInk] = Ink("n_qty", 1);
  EXPECT_LE(QtyInk.Right, QtyCell.Right - 4);
  EXPECT_GE(QtyInk.Right, QtyCell.Right - 6) << "right-aligned three pixels from the edge";
  EXPECT_GT(QtyInk.Left, QtyCell.Left + 10);
}

// The loading overlay dims the grid and shows its caption; starts nest,
// the last finish brings the grid back, one finish too many is an error.
TEST_F(DBGridEhPaintTest, LoadingOverlayNestsAndLifts)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  const TPoint Probe = CellProbe(1, 3);
  const TColor Plain = PixelAt(Snapshot(), Probe);
  ASSERT_EQ(Plain, ColorToRGB(clWindow));

  Grid->StartLoadingStatus(String(), 0);
  EXPECT_TRUE(Grid->ShowingLoadingMode());
  EXPECT_EQ(Grid->LoadingModeText(), QStringLiteral("Загрузка..."));
  QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_loading.png"));
  const QRgb Dimmed = Image.pixel(Probe.X, Probe.Y);
  EXPECT_NEAR(qRed(Dimmed), 128 + (255 - 128) * 102 / 255, 2) << "gray under the grid at alpha 102";
  const TRect Middle(Grid->ClientWidth() / 2 - 40, Grid->ClientHeight() / 2 - 8, Grid->ClientWidth() / 2 + 40,
                     Grid->ClientHeight() / 2 + 8);
  EXPECT_GT(DarkPixels(Image, Middle), 0) << "the caption";
  Integer BoxPixels = 0;
  for (Integer X = Middle.Left; X < Middle.Right; ++X)
    BoxPixels += PixelAt(Image, TPoint(X, Middle.Top + 8)) == ColorToRGB(Grid->Color()) ? 1 : 0;
  EXPECT_GT(BoxPixels, 0) << "its box in the grid's colour";

  // A nested start with a fade and no caption; one finish leaves it.
  Grid->StartLoadingStatus(QStringLiteral("Чтение"), 40, false);
  Grid->FinishLoadingStatus(0);
  EXPECT_TRUE(Grid->ShowingLoadingMode());
  EXPECT_LT(qRed(Snapshot().pixel(Probe.X, Probe.Y)), qRed(Dimmed)) << "dimmed once more";
  Grid->FinishLoadingStatus(40);
  EXPECT_FALSE(Grid->ShowingLoadingMode());
  EXPECT_EQ(PixelAt(Snapshot(), Probe), Plain);
  try {
    Grid->FinishLoadingStatus();
    ADD_FAILURE() << "a finish without a start";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("FinishLoadingStatus occurred before StartLoadingStatus"));
  }
  EXPECT_FALSE(Grid->ShowingLoadingMode());
}

// Row-select check boxes in the indicator: a strip wide enough for them,
// ticked on the selected rows, which take the selected colours; a click on
// a box selects its row.
TEST_F(DBGridEhPaintTest, IndicatorShowsRowSelectCheckBoxesAndSelectedRows)
{
  ReadForm(ItemsForm());
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->SetIndicatorOptions({gioShowRowselCheckboxesEh});
  OpenAndShow();
  ASSERT_EQ(Grid->IndicatorOffset(), 1);
  const Integer Width = Grid->ColWidths(0);
  EXPECT_GE(Width, Integer(CheckBoxGlyphSizeEh().cx) + 2) << "room for the box";
  Parts->SetRecNo(2);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Parts->SetRecNo(1);
  QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_rowsel_checkboxes.png"));
  const TRect Selected = Grid->CalcCellRect(0, 2);
  const TRect Plain = Grid->CalcCellRect(0, 3);
  const TColor SelectedBack = ColorToRGB(MixColorsByFactorEh(TColor(RGB(64, 64, 64)), clHighlight, 63));
  Integer SelectedPixels = 0;
  for (Integer X = Selected.Left; X < Selected.Right; ++X)
    SelectedPixels += PixelAt(Image, TPoint(X, Selected.Top + 2)) == SelectedBack ? 1 : 0;
  EXPECT_GT(SelectedPixels, 0) << "the selected row's indicator in the selected colours";
  EXPECT_NE(PixelAt(Image, TPoint(Plain.Left + 1, Plain.Top + 2)), SelectedBack);
  // The tick: the two boxes differ inside.
  const auto BoxPixels = [&](const QImage& I, TRect R) {
    TRect Box = R;
    const TSize Size = CheckBoxGlyphSizeEh();
    Box = TRect(R.Left + (R.Width() - Size.cx) / 2, R.Top + (R.Height() - Size.cy) / 2,
                R.Left + (R.Width() + Size.cx) / 2, R.Top + (R.Height() + Size.cy) / 2);
    std::vector<QRgb> Pixels;
    for (Integer Y = Box.Top + 2; Y < Box.Bottom - 2; ++Y)
      for (Integer X = Box.Left + 2; X < Box.Right - 2; ++X)
        Pixels.push_back(I.pixel(X, Y));
    return Pixels;
  };
  const auto Unticked = BoxPixels(Image, Plain);
  std::set<QRgb> Inside(Unticked.begin(), Unticked.end());
  EXPECT_EQ(Inside.size(), 1u) << "an empty box";

  // A click on the third row's box selects it too.
  ClickAt(CellCentre(0, 3));
  EXPECT_EQ(Grid->SelectedRows()->Count(), 2);
  Image = Snapshot();
  const auto Ticked = BoxPixels(Image, Plain);
  std::set<QRgb> Marked(Ticked.begin(), Ticked.end());
  EXPECT_GT(Marked.size(), 1u) << "a tick in the box";
}

} // namespace

namespace {

// The same grid under two visual styles: the recoloured row, the current
// row and the window colour hold in each; the pictures are kept.
TEST_F(DBGridEhPaintTest, LooksUnderTwoStyles)
{
  for (const char* Style : {"Windows", "Ocean"}) {
    SCOPED_TRACE(Style);
    ASSERT_TRUE(TStyleManager::TrySetStyle(QString::fromLatin1(Style), false));
    ReadForm(ItemsForm());
    Form->RecolourId = 12;
    Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh});
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
    Grid->OnSortMarkingChanged = [](TObject*) {};
    OpenAndShow();
    Grid->Columns()->Columns(1)->Title()->SetSortMarker(smUpEh);
    const QImage Image = Snapshot();
    gui_test::SaveImage(Image, QStringLiteral("dbgrid_style_%1.png").arg(QLatin1String(Style)));
    EXPECT_EQ(PixelAt(Image, CellProbe(2, 3)), ColorToRGB(clYellow));
    EXPECT_NE(PixelAt(Image, CellProbe(2, 1)), PixelAt(Image, CellProbe(2, 2))) << "the current row shows";
    delete Form;
    Form = nullptr;
  }
}

} // namespace

namespace {

// A two-level title: the super-title spans its columns without the line
// between them; below it each column keeps its own cell and line.
TEST_F(DBGridEhPaintTest, TwoLevelTitleSpansItsColumns)
{
  ReadForm(ItemsForm());
  Grid->Columns()->Columns(0)->Title()->SetCaption(QStringLiteral("Деталь|Наименование"));
  Grid->Columns()->Columns(1)->Title()->SetCaption(QStringLiteral("Деталь|Количество"));
  Grid->SetUseMultiTitle(true);
  OpenAndShow();
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_two_level_title.png"));
  const TRect First = Grid->CalcCellRect(0, 0, false);
  const Integer Boundary = First.Right - 1;
  const TColor Line = ColorToRGB(Grid->GridLineColors()->GetDarkColor());
  EXPECT_NE(PixelAt(Image, TPoint(Boundary, First.Top + 3)), Line) << "no line through the super-title";
  EXPECT_EQ(PixelAt(Image, TPoint(Boundary, First.Bottom - 3)), Line) << "the leaves keep theirs";
  // The line under the super-title, halfway down the title row.
  Integer Under = -1;
  for (Integer Y = First.Top + 2; Y < First.Bottom - 3 && Under < 0; ++Y)
    if (PixelAt(Image, TPoint(First.Left + 5, Y)) == Line && PixelAt(Image, TPoint(Boundary + 5, Y)) == Line)
      Under = Y;
  EXPECT_GT(Under, First.Top + 5);
  EXPECT_LT(Under, First.Bottom - 5);
}

// The form's handler, bound by the description, recolours one title from
// its drawing state; the others keep the title colour.
TEST_F(DBGridEhPaintTest, TitleParamsHandlerRecoloursOneTitle)
{
  ReadForm(ItemsForm("    OnGetTitleParams = DBGridEh1GetTitleParams\n"));
  // A solid fill shows the colour the state asks for.
  Grid->TitleParams()->SetFillStyle(cfstSolidEh);
  Form->RecolourTitle = 1;
  OpenAndShow();
  Form->Events.clear();
  const QImage Image = Snapshot();
  EXPECT_EQ(PixelAt(Image, CellProbe(1, 0)), ColorToRGB(clYellow));
  EXPECT_NE(PixelAt(Image, CellProbe(0, 0)), ColorToRGB(clYellow));
  const std::string Caption = "GetTitleParams:" + Grid->Columns()->Columns(1)->Title()->Caption().toStdString();
  EXPECT_NE(std::find(Form->Events.begin(), Form->Events.end(), Caption), Form->Events.end());
}

// A title drawn by the form: whatever it draws stays, the default caption
// and background never come; a title left unprocessed is drawn by default
// over what the handler put there.
TEST_F(DBGridEhPaintTest, ProcessedTitleIsDrawnOnlyByTheForm)
{
  ReadForm(ItemsForm());
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  TRect Given;
  Grid->OnDrawTitleCell = [&](TCustomDBGridEh*, TCanvas* Canvas, bool& Processed,
                              TDBGridDrawTitleCellParamsEh* T, const TRect& Rect) {
    Canvas->Brush()->SetColor(clRed);
    Canvas->FillRect(Rect);
    if (T->FColumn == Qty) {
      Given = Rect;
      Processed = true;
    }
  };
  OpenAndShow();
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_own_title.png"));
  ASSERT_FALSE(Given.IsEmpty());
  // Every pixel red: the caption was not written over it.
  Integer Other = 0;
  for (Integer Y = Given.Top; Y < Given.Bottom; ++Y)
    for (Integer X = Given.Left; X < Given.Right; ++X)
      Other += PixelAt(Image, TPoint(X, Y)) != ColorToRGB(clRed);
  EXPECT_EQ(Other, 0);
  EXPECT_NE(PixelAt(Image, CellProbe(0, 0)), ColorToRGB(clRed)) << "drawn by default after the handler";
}

// A two-level title tells the handlers of its parent caption (no column,
// the node's text, centred) and of each leaf; a parent the form draws
// itself still gets the grid's lines.
TEST_F(DBGridEhPaintTest, ParentCaptionReachesTheTitleEvents)
{
  ReadForm(ItemsForm());
  Grid->Columns()->Columns(0)->Title()->SetCaption(QStringLiteral("Деталь|Наименование"));
  Grid->Columns()->Columns(1)->Title()->SetCaption(QStringLiteral("Деталь|Количество"));
  Grid->SetUseMultiTitle(true);
  struct Seen {
    TColumnEh* Column;
    std::string Node, Text;
    TAlignment Alignment;
  };
  std::vector<Seen> Params, Drawn;
  TRect Parent;
  Grid->OnGetTitleParams = [&](TCustomDBGridEh*, TDBGridDrawTitleCellParamsEh* T) {
    Params.push_back({T->FColumn, T->FMultiTitleNode ? T->FMultiTitleNode->Text().toStdString() : "",
                      T->FText.toStdString(), T->FAlignment});
  };
  Grid->OnDrawTitleCell = [&](TCustomDBGridEh*, TCanvas* Canvas, bool& Processed,
                              TDBGridDrawTitleCellParamsEh* T, const TRect& Rect) {
    Drawn.push_back({T->FColumn, T->FMultiTitleNode ? T->FMultiTitleNode->Text().toStdString() : "",
                     T->FText.toStdString(), T->FAlignment});
    if (!T->FColumn) {
      Parent = Rect;
      Canvas->Brush()->SetColor(clRed);
      Canvas->FillRect(Rect);
      Processed = true;
    }
  };
  OpenAndShow();
  Params.clear();
  Drawn.clear();
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_own_parent_title.png"));
  auto ParentOf = [](const std::vector<Seen>& Events) {
    return std::count_if(Events.begin(), Events.end(), [](const Seen& S) {
      return !S.Column && S.Node == "Деталь" && S.Text == "Деталь" && S.Alignment == taCenter;
    });
  };
  EXPECT_EQ(ParentOf(Params), 1) << "once a paint over both columns";
  EXPECT_EQ(ParentOf(Drawn), 1);
  const auto Leaf = std::find_if(Drawn.begin(), Drawn.end(), [&](const Seen& S) {
    return S.Column == Grid->Columns()->Columns(1);
  });
  ASSERT_NE(Leaf, Drawn.end());
  EXPECT_EQ(Leaf->Node, "Количество");
  EXPECT_EQ(Leaf->Text, "Количество");
  ASSERT_FALSE(Parent.IsEmpty());
  const TColor Line = ColorToRGB(Grid->GridLineColors()->GetDarkColor());
  const Integer MidY = (Parent.Top + Parent.Bottom) / 2;
  EXPECT_EQ(PixelAt(Image, TPoint(Parent.Left + 5, MidY)), ColorToRGB(clRed));
  EXPECT_EQ(PixelAt(Image, TPoint(Parent.Right - 1, MidY)), Line) << "its right line";
  EXPECT_EQ(PixelAt(Image, TPoint(Parent.Left + 5, Parent.Bottom)), Line) << "the line under it";
}

} // namespace

namespace {

class DBGridEhHotTrackTest : public DBGridEhPaintTest {
protected:
  void SetUp() override
  {
    DBGridEhPaintTest::SetUp();
    std::string Text = ItemsForm();
    Text.replace(Text.find(": TDBGridEh"), 11, ": TTrackingDBGridEh");
    ReadForm(Text);
    Tracking = dynamic_cast<TTrackingDBGridEh*>(Grid);
  }
  void MoveTo(TPoint At)
  {
    MouseAt(QEvent::MouseMove, At);
    Application->ProcessMessages();
  }
  TTrackingDBGridEh* Tracking = nullptr;
};

TEST_F(DBGridEhHotTrackTest, RowFollowsTheMouseRepaintingOnlyTwoRows)
{
  ASSERT_NE(Tracking, nullptr);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack});
  OpenAndShow();
  MoveTo(CellCentre(1, 2));
  EXPECT_EQ(Grid->HotTrackCell(), GridCoordEh(1, 2));
  Tracking->Rects.clear();
  MoveTo(CellCentre(1, 3));
  EXPECT_EQ(Tracking->Rows(), (std::set<Integer>{2, 3}));
  Tracking->Rects.clear();
  MoveTo(CellCentre(3, 3));
  EXPECT_EQ(Tracking->Rows(), (std::set<Integer>{3})) << "along the row: the two cells only";
  std::set<std::pair<Integer, Integer>> Cells;
  for (const TGridRect& R : Tracking->Rects)
    for (Integer Col = R.Left; Col <= R.Right; ++Col)
      Cells.insert({Col, R.Top});
  EXPECT_EQ(Cells, (std::set<std::pair<Integer, Integer>>{{1, 3}, {3, 3}}));
}

TEST_F(DBGridEhHotTrackTest, SuperTitlePartOfATitleIsTold)
{
  Grid->Columns()->Columns(0)->Title()->SetCaption(QStringLiteral("Деталь|Наименование"));
  Grid->Columns()->Columns(1)->Title()->SetCaption(QStringLiteral("Деталь|Количество"));
  Grid->SetUseMultiTitle(true);
  OpenAndShow();
  const TRect R = Grid->CalcCellRect(1, 0);
  MoveTo(TPoint((R.Left + R.Right) / 2, R.Top + 2));
  EXPECT_TRUE(Grid->HotTrackMultiTitleOver());
  Tracking->Rects.clear();
  MoveTo(TPoint((R.Left + R.Right) / 2, R.Bottom - 3));
  EXPECT_FALSE(Grid->HotTrackMultiTitleOver());
  EXPECT_EQ(Tracking->Rows(), (std::set<Integer>{0})) << "the title cell repaints";
}

} // namespace

namespace {

// The cursor each point of the grid answers.
TEST_F(DBGridEhPaintTest, CursorsByCellArea)
{
  ReadForm(ItemsForm());
  Grid->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgMultiSelect});
  OpenAndShow();
  const TRect Indicator = Grid->CalcCellRect(0, 2);
  const TRect Title = Grid->CalcCellRect(1, 0);
  const TRect Data = Grid->CalcCellRect(2, 2);
  struct Case {
    const char* Where;
    TPoint At;
    TCursor Expected;
  };
  const Case Cases[] = {
    {"indicator of a row", TPoint(Indicator.Left + 3, (Indicator.Top + Indicator.Bottom) / 2),
     DBGridEhRowSelectCursor(false)},
    {"a row's sizing edge", TPoint(Indicator.Left + 3, Indicator.Bottom - 1), crVSplit},
    {"title's lowest pixels", TPoint(Title.Left + 20, Title.Bottom - 2), DBGridEhColumnSelectCursor()},
    {"title's caption", TPoint(Title.Left + 20, Title.Top + 2), crDefault},
    {"a data cell", TPoint(Data.Left + 20, (Data.Top + Data.Bottom) / 2), crDefault},
    {"a column's sizing edge", TPoint(Title.Right - 1, Title.Top + 3), crHSplit},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    EXPECT_EQ(Grid->GetCursorAtPos(C.At), C.Expected);
  }
  EXPECT_NE(DBGridEhRowSelectCursor(false), DBGridEhColumnSelectCursor());
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgMultiSelect});
  EXPECT_EQ(Grid->GetCursorAtPos(TPoint(Indicator.Left + 3, (Indicator.Top + Indicator.Bottom) / 2)), crDefault)
    << "nothing to select without dgMultiSelect";
}

} // namespace

namespace {

// A footer row under the data in the footer colour, and a check-box cell.
TEST_F(DBGridEhPaintTest, FooterRowAndCheckBoxCells)
{
  // The flag as a number: the driver may hand booleans over as text.
  ReadForm(ItemsForm("", "select p.id, p.s_name, p.n_qty, p.d_made, case when p.b_done then 1 else 0 end as b_done "
                         "from ax_part p order by p.id"));
  TColumnEh* Done = Grid->Columns()->Add();
  Done->SetFieldName(QStringLiteral("b_done"));
  Done->SetWidth(60);
  Done->SetCheckboxes(true);
  Grid->SetFooterRowCount(1);
  Grid->FooterParams()->SetColor(clAqua);
  OpenAndShow();
  ASSERT_EQ(Grid->TCustomGridEh::ContraRowCount(), 1);
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_footer_checkbox.png"));
  EXPECT_EQ(PixelAt(Image, CellProbe(1, Grid->RowCount())), ColorToRGB(clAqua));
  Integer AA, AR;
  EXPECT_EQ(Grid->GetCellAreaType(1, Grid->RowCount(), AA, AR).VertType, vctFooterEh);
  EXPECT_EQ(AR, 0);
  // The checked box of the first part has dark pixels at its centre, the
  // unchecked one of the second none.
  const auto DarkAround = [&](Integer Row) {
    const TRect R = Grid->CalcCellRect(4, Row);
    const TPoint C((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    Integer Dark = 0;
    for (Integer X = C.X - 3; X <= C.X + 3; ++X)
      for (Integer Y = C.Y - 3; Y <= C.Y + 3; ++Y)
        Dark += qGray(Image.pixel(X, Y)) < 100 ? 1 : 0;
    return Dark;
  };
  Parts->First();
  EXPECT_EQ(Done->CheckboxState(), cbChecked);
  EXPECT_EQ(Done->Field(), Parts->FieldByName(QStringLiteral("b_done")));
  EXPECT_GT(DarkAround(1), 0) << "checked";
  EXPECT_EQ(DarkAround(2), 0) << "unchecked";
}

// Lines by area follow dgColLines and dgRowLines.
TEST_F(DBGridEhPaintTest, GridLinesFollowTheOptions)
{
  struct Case {
    TDBGridOptions Remove;
    bool Vert, Horz;
  };
  const Case Cases[] = {{{}, true, true}, {{dgColLines}, false, true}, {{dgRowLines}, true, false}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Vert * 2 + C.Horz);
    ReadForm(ItemsForm());
    Grid->SetOptions(Grid->Options() - C.Remove);
    OpenAndShow();
    const QImage Image = Snapshot();
    const TRect R = Grid->CalcCellRect(1, 3);
    const TColor Cell = PixelAt(Image, TPoint(R.Left + 2, (R.Top + R.Bottom) / 2));
    EXPECT_EQ(PixelAt(Image, TPoint(R.Right - 1, (R.Top + R.Bottom) / 2)) != Cell, C.Vert);
    EXPECT_EQ(PixelAt(Image, TPoint(R.Left + 2, R.Bottom - 1)) != Cell, C.Horz);
    delete Form;
    Form = nullptr;
  }
}

} // namespace
