// TextRoutinesTest.cpp: the cell text writer and text measuring, checked on
// the pixels they draw.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// The bounding box of the pixels that differ from the background.
TRect InkBox(const QImage& Img, QRgb Background, const TRect& Within)
{
  // The box starts inside out, so the first ink pixel sets all four sides. If no pixel differs
  // from the background, it is returned inside out.
  TRect Box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  // The loops are limited to the image, so Within may reach past its edges without reading outside
  // pixels.
  for (Integer Y = std::max(Within.Top, 0); Y < std::min(Within.Bottom, Img.height()); ++Y)
    for (Integer X = std::max(Within.Left, 0); X < std::min(Within.Right, Img.width()); ++X) {
      // The mask drops the alpha byte, so a pixel counts as background when red, green and blue
      // match, whatever its opacity.
      if ((Img.pixel(X, Y) & 0xFFFFFF) == (Background & 0xFFFFFF))
        continue;
      Box.Left = std::min(Box.Left, X);
      Box.Top = std::min(Box.Top, Y);
      // Right and Bottom are exclusive: a single ink pixel at (5, 7) gives the box 5, 7, 6, 8,
      // which has width 1 and height 1.
      Box.Right = std::max(Box.Right, X + 1);
      Box.Bottom = std::max(Box.Bottom, Y + 1);
    }
  return Box;
}

using gui_test::PrepareCanvas;

// The cell is 200 by 40 pixels. On a 240 by 60 canvas that leaves 20 pixels at the sides and 10
// above and below, where ink or fill leaving the cell can show.
const TRect Cell(20, 10, 220, 50);
const String Sample = QStringLiteral("Ширина WWW");

} // namespace

// The ink of a one-line text lies in the box the alignment and layout give it.
TEST(DrawCellTextEh, OneLineTextLandsInItsGlyphBox)
{
  struct Case {
    const char* Name;
    TAlignment Align;
    TTextLayout Layout;
    bool Formatted;   // EndEllipsis takes the formatter path
  };
  const Case Cases[] = {
    {"left top", taLeftJustify, tlTop, false},
    {"right top", taRightJustify, tlTop, false},
    {"centre centre", taCenter, tlCenter, false},
    {"left bottom", taLeftJustify, tlBottom, false},
    {"left top, formatter", taLeftJustify, tlTop, true},
    {"right centre, formatter", taRightJustify, tlCenter, true},
    {"centre bottom, formatter", taCenter, tlBottom, true},
  };
  const Integer DX = 3, DY = 2;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TImageCanvas Canvas(240, 60, clWhite);
    PrepareCanvas(Canvas);
    const Integer W = Canvas.TextWidth(Sample);
    const Integer H = Canvas.TextHeight(Sample);
    DrawCellTextEh(&Canvas, Cell, true, DX, DY, Sample, C.Align, C.Layout, false, C.Formatted, 0, 0,
                   false, true);
    const TRect Ink = InkBox(Canvas.Image(), qRgb(255, 255, 255), TRect(0, 0, 240, 60));

    Integer X = Cell.Left + DX;
    // The two paths differ by a few pixels. With W = 60, right alignment starts at 220 - 3 - 60 =
    // 157 in the formatter and at 156 in the simple path. Centring starts at (20 + 220 - 3 - 60) /
    // 2 = 88 in the formatter, which counts DX, and at 20 + 100 - 30 = 90 in the simple path,
    // which does not.
    if (C.Align == taRightJustify)
      X = C.Formatted ? Cell.Right - DX - W : Cell.Right - W - DX - 1;
    else if (C.Align == taCenter)
      X = C.Formatted ? (Cell.Left + Cell.Right - DX - W) / 2 : Cell.Left + Cell.Width() / 2 - W / 2;
    // DY moves text at the top or bottom but not in the centre. With H = 16 the top is at 12, the
    // centre at (10 + 50 - 16) / 2 = 22 and the bottom at 50 - 16 - 2 = 32.
    Integer Y = Cell.Top + DY;
    if (C.Layout == tlCenter)
      Y = (Cell.Top + Cell.Bottom - H) / 2;
    else if (C.Layout == tlBottom)
      Y = Cell.Bottom - H - DY;
    const TRect Glyphs(X, Y, X + W, Y + H);

    // Glyph shapes may overhang their measured width slightly, so the sides get a pixel of slack;
    // the top and bottom get none.
    EXPECT_GE(Ink.Left, Glyphs.Left - 1);
    EXPECT_LE(Ink.Right, Glyphs.Right + 1);
    EXPECT_GE(Ink.Top, Glyphs.Top);
    EXPECT_LE(Ink.Bottom, Glyphs.Bottom);
    // The bounds above would also accept a cut-off text, so the ink must nearly fill the measured
    // width. Four pixels allow for the blank space at the sides of the outer glyphs.
    EXPECT_GE(Ink.Width(), W - 4) << "the ink spans the text's width";
    EXPECT_GE(Ink.Height(), H / 2);
  }
}

// The third argument decides whether the rectangle is filled before writing. Both the simple and
// the formatter path must obey it.
TEST(DrawCellTextEh, FillRectDecidesTheBackground)
{
  for (const bool Formatted : {false, true}) {
    SCOPED_TRACE(Formatted ? "formatter" : "simple");
    TImageCanvas Canvas(240, 60, clRed);
    PrepareCanvas(Canvas);
    DrawCellTextEh(&Canvas, Cell, false, 2, 2, Sample, taLeftJustify, tlTop, false, Formatted, 0, 0, false, true);
    // The probe at (218, 48) lies in the corner opposite the top-left text, so it shows the
    // background and not a glyph.
    EXPECT_EQ(Canvas.Pixels(Cell.Right - 2, Cell.Bottom - 2), clRed) << "background stays";
    // Writing without a fill must not leave a clear brush behind, or the caller's next fill would
    // paint nothing.
    EXPECT_EQ(Canvas.Brush()->Style(), bsSolid) << "brush restored";
    DrawCellTextEh(&Canvas, Cell, true, 2, 2, Sample, taLeftJustify, tlTop, false, Formatted, 0, 0, false, true);
    EXPECT_EQ(Canvas.Pixels(Cell.Right - 2, Cell.Bottom - 2), clWhite) << "filled with the brush";
    EXPECT_EQ(Canvas.Pixels(Cell.Right + 2, Cell.Bottom + 2), clRed) << "only the rectangle";
  }
}

TEST(DrawCellTextEh, WrapEllipsisAndClipping)
{
  const String Long = QStringLiteral("один два три четыре пять шесть семь восемь");
  const TRect Narrow(10, 10, 90, 100);
  TImageCanvas Canvas(200, 120, clWhite);
  PrepareCanvas(Canvas);
  const Integer H = Canvas.TextHeight(Long);
  DrawCellTextEh(&Canvas, Narrow, true, 2, 2, Long, taLeftJustify, tlTop, true, false, 0, 0, false, false);
  TRect Ink = InkBox(Canvas.Image(), qRgb(255, 255, 255), TRect(0, 0, 200, 120));
  // One line's ink fits in one line height, so a height of 3 * H cannot come from one or two
  // lines.
  EXPECT_GE(Ink.Height(), 3 * H) << "wrapped over several lines";
  EXPECT_GE(Ink.Left, Narrow.Left);
  EXPECT_LE(Ink.Right, Narrow.Right);

  // End ellipsis keeps one line inside the rectangle.
  TImageCanvas Ell(200, 40, clWhite);
  PrepareCanvas(Ell);
  DrawCellTextEh(&Ell, TRect(10, 5, 90, 30), true, 2, 2, Long, taLeftJustify, tlTop, false, true, 0, 0, false, true);
  Ink = InkBox(Ell.Image(), qRgb(255, 255, 255), TRect(0, 0, 200, 40));
  EXPECT_LE(Ink.Right, 90);
  // The rectangle ends at 90, so the shortened text must stop within its last 20 pixels. A cut far
  // too early would fail here.
  EXPECT_GE(Ink.Right, 70) << "the ellipsis fills the line to its end";
  EXPECT_LE(Ink.Height(), H);

  // A wrapped text taller than its rectangle, centred: moved above the top
  // and clipped to the rectangle.
  TImageCanvas Clip(200, 120, clWhite);
  PrepareCanvas(Clip);
  const TRect Short(10, 40, 90, 60);
  // Nothing is filled here, so the ink box holds text pixels alone and shows whether the clip cuts
  // lines above and below the 20-pixel rectangle.
  DrawCellTextEh(&Clip, Short, false, 2, 0, Long, taLeftJustify, tlCenter, true, false, 0, 0, false, false);
  Ink = InkBox(Clip.Image(), qRgb(255, 255, 255), TRect(0, 0, 200, 120));
  EXPECT_GE(Ink.Top, Short.Top);
  EXPECT_LE(Ink.Bottom, Short.Bottom);
  // The simple path keeps top placement when the text does not fit.
  TImageCanvas Simple(200, 40, clWhite);
  PrepareCanvas(Simple);
  // The rectangle is 4 pixels high, less than a line. Bottom placement would start the line above
  // it, at 14 - H, and in any case ink may appear only in rows 10 to 13.
  DrawCellTextEh(&Simple, TRect(10, 10, 190, 14), true, 2, 0, Sample, taLeftJustify, tlBottom, false, false, 0, 0, false, true);
  Ink = InkBox(Simple.Image(), qRgb(255, 255, 255), TRect(0, 0, 200, 40));
  EXPECT_GE(Ink.Top, 10);
  EXPECT_LE(Ink.Bottom, 14);
}

TEST(DrawCellTextEh, RightMarginAndRightToLeftReading)
{
  // Right alignment in the formatter uses LeftMarg + DX as the right margin.
  TImageCanvas A(240, 60, clWhite), B(240, 60, clWhite);
  PrepareCanvas(A);
  PrepareCanvas(B);
  // The two calls differ only in RightMarg, 50 against 0, so equal ink boxes show that it has no
  // effect.
  DrawCellTextEh(&A, Cell, true, 4, 2, Sample, taRightJustify, tlTop, false, false, 6, 50, false, true);
  DrawCellTextEh(&B, Cell, true, 4, 2, Sample, taRightJustify, tlTop, false, false, 6, 0, false, true);
  const TRect InkA = InkBox(A.Image(), qRgb(255, 255, 255), TRect(0, 0, 240, 60));
  const TRect InkB = InkBox(B.Image(), qRgb(255, 255, 255), TRect(0, 0, 240, 60));
  EXPECT_EQ(InkA, InkB) << "RightMarg is not used";
  // LeftMarg 6 plus DX 4 puts the right edge of the text at 220 - 10 = 210. The ink must end
  // between 206 and 211.
  EXPECT_LE(InkA.Right, Cell.Right - 10 + 1);   // a glyph may overhang by a pixel
  EXPECT_GE(InkA.Right, Cell.Right - 14);

  // Right-to-left reading reorders neutral characters.
  const String Mixed = QStringLiteral("abc!");
  TImageCanvas L(240, 60, clWhite), R(240, 60, clWhite);
  PrepareCanvas(L);
  PrepareCanvas(R);
  DrawCellTextEh(&L, Cell, true, 2, 2, Mixed, taLeftJustify, tlTop, false, false, 0, 0, false, false);
  DrawCellTextEh(&R, Cell, true, 2, 2, Mixed, taLeftJustify, tlTop, false, false, 0, 0, true, false);
  // The exclamation mark has no direction of its own and follows the reading direction: it stands
  // after "abc" from left to right and before it from right to left.
  EXPECT_NE(L.Image(), R.Image());
  const TRect InkR = InkBox(R.Image(), qRgb(255, 255, 255), TRect(0, 0, 240, 60));
  EXPECT_GE(InkR.Left, Cell.Left);
  EXPECT_LE(InkR.Right, Cell.Right);
}

TEST(DrawCellTextEh, RotatedTextReadsBottomToTop)
{
  TImageCanvas Canvas(60, 220, clWhite);
  PrepareCanvas(Canvas);
  const TRect Tall(10, 10, 40, 210);
  DrawRotatedCellTextEh(&Canvas, Tall, true, 2, 2, QStringLiteral("Вертикально"), taLeftJustify, tlTop, false, false);
  const TRect Ink = InkBox(Canvas.Image(), qRgb(255, 255, 255), TRect(0, 0, 60, 220));
  EXPECT_GT(Ink.Height(), 3 * Ink.Width()) << "the text runs along the height";
  EXPECT_GE(Ink.Left, Tall.Left);
  EXPECT_LE(Ink.Right, Tall.Right);
  // The text is turned to read upwards, so its left end is at the bottom of the cell and the ink
  // must reach within 12 pixels of 210.
  EXPECT_GE(Ink.Bottom, Tall.Bottom - 12) << "left alignment starts at the bottom";
  EXPECT_GE(Ink.Top, Tall.Top);
  XFORM X;
  GetWorldTransform(Canvas.Handle(), X);
  // A quarter turn has 0 in eM11, so 1 shows that the rotation did not stay on the canvas, where
  // it would turn later drawing as well.
  EXPECT_EQ(X.eM11, 1) << "the transform is restored";
  EXPECT_FALSE(CanvasHasTransformEh(&Canvas));
}

// The plain data-cell writer: the rectangle is painted with the brush, the
// line starts where the alignment puts it and nothing leaves the rectangle.
TEST(DrawClippedTextEh, AlignsOneLineAndPaintsTheWholeRectangle)
{
  const String Text = QStringLiteral("Итого 12");
  struct Case {
    const char* Name;
    TAlignment Align;
  };
  const Case Cases[] = {{"left", taLeftJustify}, {"right", taRightJustify}, {"centre", taCenter}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TImageCanvas Canvas(240, 60, clWhite);
    PrepareCanvas(Canvas);
    // A yellow brush on a white canvas tells the painted cell from the untouched surroundings.
    Canvas.Brush()->SetColor(clYellow);
    const Integer W = Canvas.TextWidth(Text);
    DrawClippedTextEh(&Canvas, Cell, 4, 3, Text, C.Align);
    const QImage& Img = Canvas.Image();
    EXPECT_EQ(Img.pixel(Cell.Left, Cell.Bottom - 1) & 0xFFFFFF, 0xFFFF00u) << "opaque";
    EXPECT_EQ(Img.pixel(Cell.Right - 1, Cell.Top) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(Img.pixel(Cell.Left - 1, Cell.Top) & 0xFFFFFF, 0xFFFFFFu) << "nothing outside";
    // The search stays inside Cell because the white pixels around it also differ from yellow and
    // would count as ink.
    const TRect Ink = InkBox(Img, qRgb(255, 255, 0), Cell);
    // With W = 60 the line starts at 24 on the left, at 220 - 60 - 3 = 157 on the right and at 20
    // + 100 - 30 = 90 in the centre.
    const Integer X = C.Align == taLeftJustify  ? Cell.Left + 4
                      : C.Align == taRightJustify ? Cell.Right - W - 3
                                                  : Cell.Left + Cell.Width() / 2 - W / 2;
    EXPECT_NEAR(Ink.Left, X, 2);
    EXPECT_NEAR(Ink.Right, X + W, 2);
    EXPECT_GE(Ink.Top, Cell.Top + 3);
  }
  // A line wider than the cell is cut at its edge.
  TImageCanvas Narrow(240, 60, clWhite);
  PrepareCanvas(Narrow);
  const TRect Small(20, 10, 50, 30);
  DrawClippedTextEh(&Narrow, Small, 2, 2, QStringLiteral("Очень длинный текст"), taLeftJustify);
  // The whole image is searched, so text running past the cell's right edge at 50 would widen the
  // box and fail the check.
  const TRect Ink = InkBox(Narrow.Image(), qRgb(255, 255, 255), TRect(0, 0, 240, 60));
  EXPECT_LE(Ink.Right, Small.Right);
}

TEST(DrawCellTextEh, MinimizeAndWidth)
{
  TImageCanvas Canvas(100, 20, clWhite);
  PrepareCanvas(Canvas);
  const String Text = QStringLiteral("Наименование изделия");
  EXPECT_EQ(MinimizeTextEh(Text, &Canvas, 1000), Text);
  const String Short = MinimizeTextEh(Text, &Canvas, 60);
  EXPECT_TRUE(Short.endsWith(QStringLiteral("...")));
  EXPECT_LE(Canvas.TextWidth(Short), 60);
  // When not even one character fits, the result is the bare ellipsis, although it is wider than
  // the limit. Callers cannot count on the width in that case.
  EXPECT_EQ(MinimizeTextEh(QStringLiteral("Ш"), &Canvas, 1), QStringLiteral("..."));
  EXPECT_EQ(DrawTextWidthEh(&Canvas, Text), Canvas.TextWidth(Text));
}

TEST(WriteTextRectEh, LayoutAndMeasuringWithoutACanvas)
{
  TFont Font;
  Font.SetName(QStringLiteral("Tahoma"));
  Font.SetSize(12);
  TImageCanvas Canvas(200, 100, clWhite);
  Canvas.Font()->Assign(&Font);
  const Integer H = Canvas.TextHeight(QStringLiteral("Ag"));
  // The canvas may be null: the height then comes from the font alone and must equal the one
  // measured on an image canvas with the same font.
  EXPECT_EQ(GetFontTextHeightEh(nullptr, &Font, false), H) << "measured on the screen canvas";
  EXPECT_GE(GetFontTextHeightEh(nullptr, &Font, true), H);

  // Centre layout of a text taller than its rectangle starts above it.
  TWriteTextParamsEh Params;
  Params.Layout = 1;
  Params.LineMode = 1;
  Params.Opaque = true;
  const String Long = QStringLiteral("раз два три четыре пять шесть");
  const TRect R(10, 40, 60, 50);
  WriteTextRectEh(&Canvas, Long, R, R, Params);
  bool InkAbove = false;
  // The scan covers the rows above R.Top = 40 within R's columns and stops at the first ink.
  // Unlike the wrapped DrawCellTextEh case, this call does not clip the text to R.
  for (Integer Y = 0; Y < 40 && !InkAbove; ++Y)
    for (Integer X = 10; X < 60 && !InkAbove; ++X)
      InkAbove = Canvas.Pixels(X, Y) != clWhite;
  EXPECT_TRUE(InkAbove) << "drawn from above the rectangle's top";

  // Transparent writing leaves the brush clear afterwards.
  Params.Opaque = false;
  WriteTextRectEh(&Canvas, QStringLiteral("x"), R, R, Params);
  // Unlike DrawCellTextEh, this routine does not restore the brush, so a caller must set the style
  // again before its next fill.
  EXPECT_EQ(Canvas.Brush()->Style(), bsClear);
}
