// DBGridEhTitlePaintTest.cpp: a list form's TDBGridEh titles painted and
// probed by pixel under two styles: captions wrapped and centred when the
// title has its own height or lines (and only then), the content of a
// pressed title moved by one or two pixels, and the sort marker and index
// given up in turn by a title too narrow for them.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace dbgrid_test;

namespace {

// The rows of a title's text as bands of inked rows, and where the ink begins.
struct TTitleInk {
  std::vector<std::pair<Integer, Integer>> Bands;   // first and last row of each band
  Integer Left = -1;
  Integer Top = -1;
  Integer GapAbove = 0;   // from the area's top to the first inked row
  Integer GapBelow = 0;   // from the last inked row to the area's bottom
};

TTitleInk InkOf(const QImage& Image, TRect Area)
{
  TTitleInk Ink;
  Integer Last = -1;
  for (Integer Y = Area.Top; Y < Area.Bottom; ++Y) {
    bool Inked = false;
    for (Integer X = Area.Left; X < Area.Right; ++X)
      if (qGray(Image.pixel(X, Y)) < 110) {
        Inked = true;
        if (Ink.Left < 0 || X < Ink.Left)
          Ink.Left = X;
      }
    if (!Inked)
      continue;
    if (Ink.Top < 0)
      Ink.Top = Y;
    if (Ink.Bands.empty() || Y > Ink.Bands.back().second + 1)
      Ink.Bands.push_back({Y, Y});
    Ink.Bands.back().second = Y;
    Last = Y;
  }
  if (Ink.Top >= 0) {
    Ink.GapAbove = Ink.Top - Area.Top;
    Ink.GapBelow = Area.Bottom - 1 - Last;
  }
  return Ink;
}

class DBGridEhTitlePaintTest : public DBGridFormTest {
protected:
  // The title cell of the quantity column, inside its edges and lines.
  TRect QtyTitleArea()
  {
    const TRect R = Grid->CalcCellRect(1, 0);
    return TRect(R.Left + 3, R.Top + 2, R.Right - 3, R.Bottom - 2);
  }
  // A left-button press or release at a client point, as the mouse makes it.
  void Mouse(bool Press, TPoint At)
  {
    QWidget* W = Grid->Widget();
    const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
    const QPointF P(QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0)) + QPoint(At.X, At.Y));
    QMouseEvent E(Press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, P, W->mapToGlobal(P),
                  Qt::LeftButton, Press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
  }
  // Each test runs under both styles; the form is read afresh for each.
  template <class F>
  void UnderTwoStyles(F&& Check)
  {
    for (const char* Style : {"Windows", "Ocean"}) {
      SCOPED_TRACE(Style);
      ASSERT_TRUE(TStyleManager::TrySetStyle(QString::fromLatin1(Style), false));
      ReadForm(ItemsForm());
      Check(QString::fromLatin1(Style));
      delete Form;
      Form = nullptr;
    }
  }
};

// A caption too long for its column stays on one line at the top unless the
// title has its own height or lines; then it wraps, centred in the height.
TEST_F(DBGridEhTitlePaintTest, CaptionWrapsAndCentresOnlyWithTitleHeightOrLines)
{
  struct Case {
    const char* Name;
    Integer Lines;
    Integer Height;
    const char* Caption;
    size_t Bands;
    bool Centred;
  };
  const Case Cases[] = {
    {"a tall row by a large font elsewhere", 0, 0, "Количество на складе", 1, false},
    {"two title lines", 2, 0, "Количество на складе", 2, true},
    {"a title height of 48", 0, 48, "Количество на складе", 2, true},
    {"a title height of 48, a short caption", 0, 48, "Кол-во", 1, true},
  };
  UnderTwoStyles([&](const QString& Style) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Name);
      // The first title's font makes the row tall without asking for lines.
      Grid->Columns()->Columns(0)->Title()->Font()->SetSize(22);
      Grid->Columns()->Columns(1)->Title()->SetCaption(QString::fromUtf8(C.Caption));
      Grid->SetTitleLines(C.Lines);
      Grid->SetTitleHeight(C.Height);
      OpenAndShow();
      const QImage Image = Snapshot();
      gui_test::SaveImage(Image, QStringLiteral("dbgrid_title_wrap_%1_%2_%3_%4.png")
                                   .arg(Style)
                                   .arg(C.Lines)
                                   .arg(C.Height)
                                   .arg(QString::fromUtf8(C.Caption).size()));
      const TRect Area = QtyTitleArea();
      const TTitleInk Ink = InkOf(Image, Area);
      ASSERT_GE(Ink.Top, 0) << "the caption shows";
      EXPECT_EQ(Ink.Bands.size(), C.Bands);
      if (C.Centred)
        EXPECT_LE(std::abs(Ink.GapAbove - Ink.GapBelow), 3) << Ink.GapAbove << " above, " << Ink.GapBelow << " below";
      else {
        EXPECT_LE(Ink.GapAbove, 4) << "at the top";
        EXPECT_GT(Ink.GapBelow, Ink.GapAbove + 8);
      }
    }
  });
}

// A pressed title moves its caption right and down: by one pixel on one
// line, by two when the title may hold several lines.
TEST_F(DBGridEhTitlePaintTest, PressedTitleMovesItsContent)
{
  struct Case {
    const char* Name;
    Integer Lines;
    bool MultiTitle;
    Integer Shift;
  };
  const Case Cases[] = {
    {"one line", 0, false, 1},
    {"two title lines", 2, false, 2},
    {"multi-level titles", 0, true, 2},
  };
  UnderTwoStyles([&](const QString& Style) {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Name);
      Grid->SetTitleLines(C.Lines);
      Grid->SetUseMultiTitle(C.MultiTitle);
      OpenAndShow();
      // Only a title that acts as a button is pressed.
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
        Grid->Columns()->Columns(I)->Title()->SetTitleButton(true);
      const TRect Area = QtyTitleArea();
      const TTitleInk Up = InkOf(Snapshot(), Area);
      const TPoint At((Area.Left + Area.Right) / 2, Area.Bottom - 2);
      Mouse(true, At);
      const QImage Pressed = Snapshot();
      gui_test::SaveImage(Pressed, QStringLiteral("dbgrid_title_pressed_%1_%2.png").arg(Style).arg(C.Shift));
      const TTitleInk Down = InkOf(Pressed, Area);
      Mouse(false, At);
      const TTitleInk Released = InkOf(Snapshot(), Area);
      ASSERT_GE(Up.Top, 0);
      EXPECT_EQ(Down.Left - Up.Left, C.Shift);
      EXPECT_EQ(Down.Top - Up.Top, C.Shift);
      EXPECT_EQ(Released.Left, Up.Left) << "back in place when released";
      EXPECT_EQ(Released.Top, Up.Top);
    }
  });
}

// An image list of one plain colour.
std::unique_ptr<TImageList> PlainTitleImages(TColor Colour)
{
  auto Images = std::make_unique<TImageList>(nullptr);
  Images->SetWidth(12);
  Images->SetHeight(12);
  TBitmap Bitmap(12, 12);
  Bitmap.Canvas()->Brush()->SetColor(Colour);
  Bitmap.Canvas()->FillRect(TRect(0, 0, 12, 12));
  Images->Add(&Bitmap, nullptr);
  return Images;
}

// An image-only title of the second of two sorted columns: wide, it shows
// the image, the marker and the index; narrower than image and marker, the
// marker goes first, then the index; the image always stays.
TEST_F(DBGridEhTitlePaintTest, NarrowTitleGivesUpTheMarkerThenTheIndex)
{
  struct Case {
    Integer Width;
    bool Marker;
    bool Index;
  };
  const Case Cases[] = {{60, true, true}, {25, false, true}, {12, false, false}};
  UnderTwoStyles([&](const QString& Style) {
    auto Images = PlainTitleImages(clLime);
    Grid->TitleParams()->SetImages(Images.get());
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghMultiSortMarking});
    TColumnEh* Qty = Grid->Columns()->Columns(1);
    Qty->Title()->SetImageIndex(0);
    Grid->Columns()->Columns(3)->Title()->SetSortMarker(smUpEh);
    Qty->Title()->SetSortMarker(smDownEh);
    ASSERT_EQ(Qty->Title()->SortIndex(), 2);
    OpenAndShow();
    TCanvas* Canvas = Grid->Canvas();
    const TSize Marker = Grid->Style()->GetSortMarkerSize(Canvas, Grid->TitleParams()->SortMarkerStyle());
    Grid->AssignSortIndexFont(Canvas->Font());
    const Integer IndexWidth = Canvas->TextWidth(QStringLiteral("2"));
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Width);
      Qty->SetWidth(C.Width);
      // The same title unsorted is the ground the marker and index stand on.
      Qty->Title()->SetSortMarker(smNoneEh);
      const QImage Plain = Snapshot();
      Qty->Title()->SetSortMarker(smDownEh);
      ASSERT_EQ(Qty->Title()->SortIndex(), 2);
      const QImage Image = Snapshot();
      gui_test::SaveImage(Image, QStringLiteral("dbgrid_title_narrow_%1_%2.png").arg(Style).arg(C.Width));
      const TRect R = Grid->CalcCellRect(1, 0);
      // The marker stands before the index, both against the right edge.
      const Integer X = R.Right - Marker.cx - IndexWidth - 2;
      const auto Changed = [&](Integer From, Integer To) {
        Integer N = 0;
        for (Integer Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
          for (Integer Px = std::max(From, R.Left); Px < To; ++Px)
            N += Image.pixel(Px, Y) != Plain.pixel(Px, Y) ? 1 : 0;
        return N;
      };
      Integer ImageInk = 0;
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        for (Integer Px = R.Left; Px < R.Right; ++Px)
          ImageInk += PixelAt(Image, TPoint(Px, Y)) == ColorToRGB(clLime) ? 1 : 0;
      EXPECT_EQ(Changed(X, X + Marker.cx) > 4, C.Marker);
      EXPECT_EQ(Changed(X + Marker.cx, R.Right) > 2, C.Index);
      EXPECT_GE(ImageInk, 100) << "the image";
    }
    Grid->TitleParams()->SetImages(nullptr);
  });
}

// A change inside the title image list repaints the grid on its own: the
// next paint shows the new image, with nothing else asking for one; a list
// let go of is not followed any more.
TEST_F(DBGridEhTitlePaintTest, ChangedTitleImageShowsWithoutAnotherRepaint)
{
  ReadForm(ItemsForm());
  auto Images = PlainTitleImages(clLime);
  Grid->TitleParams()->SetImages(Images.get());
  Grid->Columns()->Columns(1)->Title()->SetImageIndex(0);
  OpenAndShow();
  Application->ProcessMessages();
  struct TPaintCounter : QObject {
    Integer Paints = 0;
    bool eventFilter(QObject*, QEvent* E) override
    {
      Paints += E->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
  } Counter;
  Grid->ClientWidget()->installEventFilter(&Counter);
  TBitmap Red(12, 12);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 12, 12));
  Images->Replace(0, &Red, nullptr);
  Application->ProcessMessages();
  EXPECT_GE(Counter.Paints, 1) << "the change repaints";
  const QImage Image = Snapshot();
  const TRect R = Grid->CalcCellRect(1, 0);
  Integer RedInk = 0;
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer Px = R.Left; Px < R.Right; ++Px)
      RedInk += PixelAt(Image, TPoint(Px, Y)) == ColorToRGB(clRed) ? 1 : 0;
  EXPECT_GE(RedInk, 100) << "the new image";

  Grid->TitleParams()->SetImages(nullptr);
  Application->ProcessMessages();
  Counter.Paints = 0;
  Images->Replace(0, &Red, nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(Counter.Paints, 0) << "a list let go of is not followed";
  Grid->ClientWidget()->removeEventFilter(&Counter);
}

} // namespace
