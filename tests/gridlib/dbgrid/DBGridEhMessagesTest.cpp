// DBGridEhMessagesTest.cpp: a list form's TDBGridEh over a query of the test
// server, asked what each point is: its cell area, cursor and tooltip; the
// cells hot tracking and focus changes repaint; the drawing events of one
// paint in their order; title and data images probed by pixel.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/ImgList.h"
#include "platform/gui/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dbgrid_test;

namespace {

class DBGridEhMessagesTest : public DBGridFormTest {
protected:
  // The list form with the region-keeping grid, the indicator, a footer row
  // and the group column shown narrow, so that its texts are cut.
  void ReadRegionForm()
  {
    std::string Text = ItemsForm();
    Text.replace(Text.find(": TDBGridEh"), 11, ": TTrackingDBGridEh");
    ReadForm(Text);
    Region = dynamic_cast<TTrackingDBGridEh*>(Grid);
    Grid->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect,
                      dgAlwaysShowSelection, dgMultiSelect});
    Grid->SetIndicatorOptions({gioShowRowIndicatorEh});
    Grid->SetHint(QStringLiteral("Список деталей"));
    Grid->SetFooterRowCount(1);
    TColumnEh* Group = Grid->Columns()->Columns(2);
    Group->SetVisible(true);
    Group->SetWidth(34);
    Group->SetToolTips(true);
    Group->Title()->SetToolTips(true);
    Group->Footer()->SetValueType(fvtStaticText);
    Group->Footer()->SetValue(QStringLiteral("Итого по группам"));
    Group->Footer()->SetToolTips(true);
    TColumnEh* Made = Grid->Columns()->Columns(3);
    Made->SetToolTips(true);
    Made->Title()->SetToolTips(true);
    Made->Footer()->SetValueType(fvtStaticText);
    Made->Footer()->SetValue(QStringLiteral("Все"));
    Made->Footer()->SetToolTips(true);
  }
  THintInfo AskHint(TPoint At)
  {
    THintInfo Info;
    Info.HintControl = Grid;
    Info.CursorPos = At;
    Info.CursorRect = Grid->ClientRect();
    Info.HintPos = Grid->ClientToScreen(TPoint(At.X, At.Y + 20));
    Info.HintMaxWidth = 1000;
    Info.HintStr = GetShortHint(Grid->Hint());
    Grid->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    return Info;
  }
  TPoint CellCentre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  void MoveTo(TPoint At)
  {
    QWidget* W = Grid->Widget();
    const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
    const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
    // No button held: the mouse merely passes.
    QMouseEvent E(QEvent::MouseMove, P, W->mapToGlobal(P), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
    Application->ProcessMessages();
  }
  TTrackingDBGridEh* Region = nullptr;
};

// Every area of the grid answers its place, its cursor and its tooltip: a
// cut text shows in full over itself, a text that fits shows nothing, and
// places without a tooltip of their own keep the grid's hint.
TEST_F(DBGridEhMessagesTest, EveryPointAnswersItsAreaCursorAndHint)
{
  ReadRegionForm();
  OpenAndShow();
  ASSERT_NE(Region, nullptr);
  const Integer Footer = Grid->RowCount();
  struct Case {
    const char* Where;
    TPoint At;
    THorzCellAreaTypeEh Horz;
    TVertCellAreaTypeEh Vert;
    Integer AreaCol, AreaRow;
    TCursor Cursor;
    const char* Hint;   // what the tooltip says
  };
  const TRect GroupTitle = Grid->CalcCellRect(3, 0);
  const Case Cases[] = {
    {"indicator title", CellCentre(0, 0), hctIndicatorEh, vctTitleEh, 0, 0, crDefault, "Список деталей"},
    {"indicator of a row", CellCentre(0, 2), hctIndicatorEh, vctDataEh, 0, 1, DBGridEhRowSelectCursor(false),
     "Список деталей"},
    {"cut title", TPoint(GroupTitle.Left + 5, GroupTitle.Top + 3), hctDataEh, vctTitleEh, 2, 0, crDefault,
     "Группа"},
    {"title that fits", TPoint(Grid->CalcCellRect(4, 0).Left + 5, GroupTitle.Top + 3), hctDataEh, vctTitleEh, 3,
     0, crDefault, ""},
    {"cut data cell", CellCentre(3, 2), hctDataEh, vctDataEh, 2, 1, crDefault, "Крепёж"},
    {"third record's cut cell", CellCentre(3, 3), hctDataEh, vctDataEh, 2, 2, crDefault, "Электрика"},
    {"data cell that fits", CellCentre(4, 1), hctDataEh, vctDataEh, 3, 0, crDefault, ""},
    {"data cell without tooltips", CellCentre(2, 1), hctDataEh, vctDataEh, 1, 0, crDefault, "Список деталей"},
    {"cut footer", CellCentre(3, Footer), hctDataEh, vctFooterEh, 2, 0, crDefault, "Итого по группам"},
    {"footer that fits", CellCentre(4, Footer), hctDataEh, vctFooterEh, 3, 0, crDefault, ""},
    {"indicator of the footer", CellCentre(0, Footer), hctIndicatorEh, vctFooterEh, 0, 0, crDefault,
     "Список деталей"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    const TGridCoord Cell = Grid->MouseCoord(C.At.X, C.At.Y);
    Integer AreaCol = -1;
    Integer AreaRow = -1;
    const TCellAreaTypeEh Area = Grid->GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
    EXPECT_EQ(Area.HorzType, C.Horz);
    EXPECT_EQ(Area.VertType, C.Vert);
    EXPECT_EQ(AreaCol, C.AreaCol);
    EXPECT_EQ(AreaRow, C.AreaRow);
    EXPECT_EQ(Grid->GetCursorAtPos(C.At), C.Cursor);
    const THintInfo Info = AskHint(C.At);
    EXPECT_EQ(Info.HintStr, QString::fromUtf8(C.Hint));
    if (*C.Hint && Info.HintStr != Grid->Hint()) {
      // Over the text: the tooltip's rectangle holds the point, and the
      // tooltip starts at the cell's left, a pixel or two above its text.
      EXPECT_TRUE(PtInRect(Info.CursorRect, C.At));
      const TRect R = Grid->CalcCellRect(Cell.X, Cell.Y);
      const TPoint Pos = Grid->ScreenToClient(Info.HintPos);
      EXPECT_LE(std::abs(Pos.X - R.Left), 3);
      EXPECT_LE(std::abs(Pos.Y - R.Top), 3);
      EXPECT_NE(Info.HintData, nullptr) << "written in the cell's font";
    }
  }
  // The data box and its pixels.
  const TGridRect Box = Grid->DataBox();
  EXPECT_EQ(Box.Left, 1);
  EXPECT_EQ(Box.Top, 1);
  EXPECT_EQ(Box.Bottom, Grid->RowCount() - 1);
  const TRect Pixels = Grid->DataRect();
  EXPECT_EQ(Pixels.Top, Grid->CalcCellRect(1, 1).Top);
  EXPECT_EQ(Pixels.Left, Grid->CalcCellRect(1, 1).Left);

  // Wider, the group column's texts fit and say nothing.
  Grid->Columns()->Columns(2)->SetWidth(200);
  Application->ProcessMessages();
  EXPECT_EQ(AskHint(CellCentre(3, 2)).HintStr, String());
  EXPECT_EQ(AskHint(CellCentre(3, 0)).HintStr, String());
  EXPECT_EQ(AskHint(CellCentre(3, Footer)).HintStr, String());
}

// Cut texts of tooltip columns show at once; elsewhere the usual pause.
TEST_F(DBGridEhMessagesTest, TooltipCellsShowWithoutPause)
{
  ReadRegionForm();
  OpenAndShow();
  struct Case {
    const char* Where;
    TPoint At;
    Integer Pause;
  };
  const Integer Footer = Grid->RowCount();
  const Case Cases[] = {
    {"data cell with tooltips", CellCentre(3, 2), 0},
    {"data cell without", CellCentre(2, 2), 500},
    {"title with tooltips", CellCentre(3, 0), 0},
    {"footer with tooltips", CellCentre(3, Footer), 0},
    {"indicator", CellCentre(0, 2), 500},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Where);
    Mouse()->SetCursorPos(Grid->ClientToScreen(C.At));
    if (Grid->ScreenToClient(Mouse()->CursorPos()) != C.At)
      GTEST_SKIP() << "the platform does not move the pointer";
    Integer Pause = 500;
    Grid->Perform(CM_HINTSHOWPAUSE, 0, LPARAM(&Pause));
    EXPECT_EQ(Pause, C.Pause);
  }
}

// Moving the mouse repaints only the cells whose look changes; leaving the
// grid repaints the row that followed it.
TEST_F(DBGridEhMessagesTest, HotTrackingRepaintsOnlyWhatChanges)
{
  ReadRegionForm();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghHotTrack, dghRowHighlight});
  OpenAndShow();
  MoveTo(CellCentre(2, 2));
  Region->Rects.clear();
  MoveTo(TPoint(CellCentre(2, 2).X + 3, CellCentre(2, 2).Y + 1));
  EXPECT_TRUE(Region->Rects.empty()) << "within one cell nothing repaints";
  MoveTo(CellCentre(2, 3));
  std::set<Integer> Rows;
  for (const auto& [Col, Row] : Region->Cells())
    Rows.insert(Row);
  EXPECT_EQ(Rows, (std::set<Integer>{2, 3}));
  EXPECT_FALSE(Grid->MouseInTrackRowRect());
  Region->Rects.clear();
  MoveTo(CellCentre(2, 0));
  EXPECT_TRUE(Grid->MouseInTrackRowRect());
  Region->Rects.clear();
  Grid->Perform(CM_MOUSELEAVE, 0, 0);
  Rows.clear();
  for (const auto& [Col, Row] : Region->Cells())
    Rows.insert(Row);
  EXPECT_EQ(Rows, (std::set<Integer>{0})) << "the title row the mouse left";
  EXPECT_FALSE(Grid->MouseInTrackRowRect());
  EXPECT_EQ(Grid->HotTrackCell(), GridCoordEh(-1, -1));
  EXPECT_EQ(Grid->HotTrackEditButton(), -1);
}

// The focus coming and going repaints the current row, and the current
// row shows it.
TEST_F(DBGridEhMessagesTest, FocusInAndOutRepaintTheSelection)
{
  ReadRegionForm();
  TEdit* Other = ShowWithFocusElsewhere();
  const TPoint Probe = CellProbe(4, 2);
  const TColor Unfocused = PixelAt(Snapshot(), Probe);
  Region->Rects.clear();
  Grid->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(Region->Cells().count({1, 2})) << "the current row repaints";
  EXPECT_EQ(PixelAt(Snapshot(), Probe), ColorToRGB(clHighlight));
  Region->Rects.clear();
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_TRUE(Region->Cells().count({1, 2}));
  EXPECT_EQ(PixelAt(Snapshot(), Probe), Unfocused);
}

// A change of the grid's font reaches the titles and footers that follow it.
TEST_F(DBGridEhMessagesTest, FontChangeReachesTitlesAndFooters)
{
  ReadRegionForm();
  OpenAndShow();
  const Integer OldTitleHeight = Grid->CalcCellRect(1, 0).Height();
  Grid->Font()->SetSize(Grid->Font()->Size() * 2);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->TitleParams()->Font()->Size(), Grid->Font()->Size());
  EXPECT_EQ(Grid->FooterParams()->Font()->Size(), Grid->Font()->Size());
  EXPECT_GT(Grid->CalcCellRect(1, 0).Height(), OldTitleHeight);
}

// The drawing events of one paint, in their order, for one column: its
// title asks twice, each data row runs the cell parameters, the form's and
// the column's drawing, then the draw event; the footer comes last. A
// column drawing its own cell stops the rest for that cell.
TEST_F(DBGridEhMessagesTest, DrawingEventsOfOnePaintInOrder)
{
  ReadRegionForm();
  std::vector<std::string> Order;
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  auto Row = [&](TCustomDBGridEh* G) { return std::to_string(G->DataLink()->ActiveRecord()); };
  Grid->OnGetBtnParams = [&](TObject*, TColumnEh* C, bool, TSortMarkerEh&, TColor&, TFont*) {
    if (C == Qty)
      Order.push_back("btn");
  };
  // The title's state is asked for after the button look is settled, then
  // the title may be drawn by the form.
  Grid->OnGetTitleParams = [&](TCustomDBGridEh*, TDBGridDrawTitleCellParamsEh* T) {
    if (T->FColumn == Qty)
      Order.push_back("title params");
  };
  Grid->OnDrawTitleCell = [&](TCustomDBGridEh*, TCanvas*, bool&, TDBGridDrawTitleCellParamsEh* T, const TRect&) {
    if (T->FColumn == Qty)
      Order.push_back("draw title");
  };
  Grid->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
    if (C == Qty)
      Order.push_back("params " + Row(Grid));
  };
  Qty->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {
    Order.push_back("column params");
  };
  Grid->OnAdvDrawDataCell = [&](TCustomDBGridEh*, TGridCoord, TGridCoord, TColumnEh* C, const TRect&,
                                TAxisColCellParamsEh*&, bool&) {
    if (C == Qty)
      Order.push_back("adv");
  };
  Qty->OnAdvDrawDataCell = [&](TCustomDBGridEh* G, TGridCoord, TGridCoord AreaCell, TColumnEh*,
                               const TRect& Rect, TAxisColCellParamsEh*&, bool& Processed) {
    Order.push_back("column adv");
    // The third record draws itself in red.
    if (AreaCell.Y == 2) {
      G->Canvas()->Brush()->SetColor(clRed);
      G->Canvas()->FillRect(Rect);
      Processed = true;
    }
  };
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* C, TGridDrawState) {
    if (C == Qty)
      Order.push_back("draw");
  };
  Grid->OnDrawDataCell = [&](TObject*, const TRect&, TField*, TGridDrawState) { Order.push_back("data cell"); };
  Grid->OnGetFooterParams = [&](TObject*, Integer, Integer, TColumnEh* C, TFont*, TColor&, TAlignment&,
                                TGridDrawState, String&) {
    if (C == Qty)
      Order.push_back("footer params");
  };
  Grid->OnDrawFooterCell = [&](TObject*, Integer, Integer, TColumnEh* C, const TRect&, TGridDrawState) {
    if (C == Qty)
      Order.push_back("footer draw");
  };
  OpenAndShow();
  Order.clear();
  Grid->Invalidate();
  const QImage Image = Snapshot();
  const std::vector<std::string> Expected = {
    "btn", "btn", "title params", "draw title",
    "params 0", "column params", "adv", "column adv", "draw",
    "params 1", "column params", "adv", "column adv", "draw",
    "params 2", "column params", "adv", "column adv",
    "footer params", "footer draw",
  };
  // The first paint of those the snapshot caused.
  const auto End = std::find(Order.begin(), Order.end(), "footer draw");
  ASSERT_NE(End, Order.end());
  EXPECT_EQ(std::vector<std::string>(Order.begin(), End + 1), Expected) << "columns of their own: no data-cell event";
  EXPECT_EQ(PixelAt(Image, CellProbe(2, 3)), ColorToRGB(clRed));
  EXPECT_EQ(PixelAt(Image, CellProbe(2, 2)), ColorToRGB(clWindow));
}

// An image list of two plain colours.
std::unique_ptr<TImageList> TwoColourImages(TColor First, TColor Second)
{
  auto Images = std::make_unique<TImageList>(nullptr);
  Images->SetWidth(12);
  Images->SetHeight(12);
  for (const TColor Colour : {First, Second}) {
    TBitmap Bitmap(12, 12);
    Bitmap.Canvas()->Brush()->SetColor(Colour);
    Bitmap.Canvas()->FillRect(TRect(0, 0, 12, 12));
    Images->Add(&Bitmap, nullptr);
  }
  return Images;
}

Integer CountColour(const QImage& Image, TRect R, TColor Colour)
{
  Integer N = 0;
  for (Integer X = R.Left; X < R.Right; ++X)
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      N += TColor(RGB(qRed(Image.pixel(X, Y)), qGreen(Image.pixel(X, Y)), qBlue(Image.pixel(X, Y)))) ==
               ColorToRGB(Colour)
             ? 1
             : 0;
  return N;
}

// A title shows its image from the title images, in place of its caption
// or beside it; a column with an image list shows the image of its key.
TEST_F(DBGridEhMessagesTest, TitleAndDataImagesFromTheirLists)
{
  ReadRegionForm();
  auto TitleImages = TwoColourImages(clRed, clLime);
  auto KeyImages = TwoColourImages(clBlue, clFuchsia);
  Grid->TitleParams()->SetImages(TitleImages.get());
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  Qty->Title()->SetImageIndex(1);
  TColumnEh* Made = Grid->Columns()->Columns(3);
  Made->Title()->SetImageIndex(0);
  Made->Title()->SetShowImageAndText(true);
  // The group column shows the image of its group: Крепёж blue, Электрика pink.
  TColumnEh* Group = Grid->Columns()->Columns(2);
  Group->SetWidth(40);
  Group->KeyList()->Add(QStringLiteral("Крепёж"));
  Group->KeyList()->Add(QStringLiteral("Электрика"));
  Group->SetImageList(KeyImages.get());
  OpenAndShow();
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_images.png"));
  const TRect QtyTitle = Grid->CalcCellRect(2, 0);
  EXPECT_GE(CountColour(Image, QtyTitle, clLime), 100) << "the image in place of the caption";
  EXPECT_EQ(CountColour(Image, QtyTitle, clRed), 0);
  const TRect MadeTitle = Grid->CalcCellRect(4, 0);
  EXPECT_GE(CountColour(Image, TRect(MadeTitle.Left, MadeTitle.Top, MadeTitle.Left + 16, MadeTitle.Bottom), clRed),
            100)
    << "the image at the left";
  Integer Ink = 0;
  for (Integer X = MadeTitle.Left + 16; X < MadeTitle.Right - 2; ++X)
    for (Integer Y = MadeTitle.Top + 2; Y < MadeTitle.Bottom - 2; ++Y)
      Ink += qGray(Image.pixel(X, Y)) < 100 ? 1 : 0;
  EXPECT_GT(Ink, 0) << "and the caption after it";
  EXPECT_GE(CountColour(Image, Grid->CalcCellRect(3, 1), clBlue), 100);
  EXPECT_GE(CountColour(Image, Grid->CalcCellRect(3, 3), clFuchsia), 100);
  EXPECT_EQ(CountColour(Image, Grid->CalcCellRect(3, 3), clBlue), 0);
  // An image-only title gives no tooltip of its caption.
  Qty->Title()->SetToolTips(true);
  EXPECT_EQ(AskHint(CellCentre(2, 0)).HintStr, String());
}

} // namespace
