// GraphicControlsTest.cpp: the rule and the PDF shape on the page and in
// the exports they are meant for; pictures fitted by their proportions,
// from the form and from a real bytea column; the HTML label's one line and
// its placeholder.
#include "report/engine/QRGrCtrls.h"

#include "platform/data/ADODB.h"
#include "tests/report/engine/ControlTestSupport.h"
#include "tests/report/engine/ExportRecorder.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include <QBuffer>
#include <QPainter>

namespace {

using GraphicControlsTest = ExportingControlTest;

// A picture whose left half is red and right half blue.
QImage Halves(int W, int H)
{
  QImage I(W, H, QImage::Format_ARGB32);
  QPainter P(&I);
  P.fillRect(0, 0, W / 2, H, Qt::red);
  // The width left over after W / 2 goes to the blue half, so an odd width leaves no unpainted
  // column: 5 wide gives 2 red and 3 blue. That matters because a new ARGB32 image starts with
  // undefined pixels.
  P.fillRect(W / 2, 0, W - W / 2, H, Qt::blue);
  return I;
}

// The limits accept slightly shifted colours but not a mixture: an even blend of the two halves,
// about (128, 0, 128), is neither red nor blue. Sample points therefore have to stay clear of the
// seam between the halves.
bool IsRed(QRgb P) { return qRed(P) > 200 && qGreen(P) < 60 && qBlue(P) < 60; }
bool IsBlue(QRgb P) { return qBlue(P) > 200 && qRed(P) < 60 && qGreen(P) < 60; }
bool IsWhite(QRgb P) { return qRed(P) > 240 && qGreen(P) < 256 && qGreen(P) > 240 && qBlue(P) > 240; }

// ---------------------------------------------------------------------------
// Fitting

TEST(QRFitPicture, FitModeTable)
{
  // A 200 x 200 box given by its edges. It starts at 100, not 0, so a result that forgot the box's
  // offset would not match.
  const TRect Box(100, 100, 300, 300);
  struct Case {
    const char* Name;
    Integer W, H;
    TFitMode Mode;
    // Decides the position only in the keep-width and keep-height rows. The first inside row
    // passes false and is still centred, at 150 to 250 vertically.
    bool Center;
    TRect Want;
    // These tell which side the mode took from the box, not which side happens to match it: the
    // wide inside picture ends up 200 wide like the box, yet both are false. A square picture
    // under fmProportional counts as height kept.
    bool KeptWidth, KeptHeight;
  };
  // Worked for the tall picture with its height kept: 100 x 400 scaled by 200 / 400 is 50 x 200,
  // and centring puts its left edge at 100 + (200 - 50) / 2 = 175. A picture wider than the box
  // gets a negative shift by the same sum: 100 + (200 - 400) / 2 = 0. An empty picture has no
  // proportions to scale by and yields the box itself.
  const Case Cases[] = {
    {"wide, proportional: full height, past the right edge", 400, 200, fmProportional, false, {100, 100, 500, 300}, false, true},
    {"tall, proportional: full width, past the bottom", 200, 400, fmProportional, false, {100, 100, 300, 500}, true, false},
    {"square picture, proportional: the box", 50, 50, fmProportional, false, {100, 100, 300, 300}, false, true},
    {"wide, inside: full width, half height, centred", 400, 200, fmInsideProp, false, {100, 150, 300, 250}, false, false},
    {"tall, inside: full height, half width, centred", 200, 400, fmInsideProp, true, {150, 100, 250, 300}, false, false},
    {"wide, keep width", 400, 200, fmKeepWidth, false, {100, 100, 300, 200}, true, false},
    {"wide, keep width, centred", 400, 200, fmKeepWidth, true, {100, 150, 300, 250}, true, false},
    {"wide, keep height", 400, 200, fmKeepHeight, false, {100, 100, 500, 300}, false, true},
    {"wide, keep height, centred over the box", 400, 200, fmKeepHeight, true, {0, 100, 400, 300}, false, true},
    {"tall, keep height, centred", 100, 400, fmKeepHeight, true, {175, 100, 225, 300}, false, true},
    {"empty picture: the box", 0, 0, fmKeepHeight, true, {100, 100, 300, 300}, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both start as true so that a call which left them unwritten would fail in the rows that
    // expect false.
    bool KW = true;
    bool KH = true;
    const TRect R = QRFitPicture(Box, C.W, C.H, C.Mode, C.Center, &KW, &KH);
    EXPECT_EQ(R, C.Want) << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom;
    EXPECT_EQ(KW, C.KeptWidth);
    EXPECT_EQ(KH, C.KeptHeight);
  }
}

TEST_F(GraphicControlsTest, FittedImageOnThePage)
{
  struct Case {
    const char* Name;
    TFitMode Mode;
    // Overrides the mode: the stretched row asks for fmProportional, yet the picture ends at the
    // box's edge and x = 220 is white.
    bool Stretch;
    // In the last row this keeps the picture at its own 80 x 40 although the mode is
    // fmProportional, so the seam lies at x = 40 and (100, 100) is already outside it.
    bool ClipImage;
    // Points relative to the box's top left and what they show.
    std::vector<std::pair<QPoint, char>> Points;
  };
  // The box is 200 x 200 at (100, 100); the picture is 80 x 40.
  const Case Cases[] = {
    {"inside: full width, half height, centred", fmInsideProp, false, false,
     {{{20, 100}, 'r'}, {{180, 100}, 'b'}, {{100, 30}, 'w'}, {{100, 170}, 'w'}}},
    {"proportional: full height, twice the width", fmProportional, false, false,
     {{{20, 10}, 'r'}, {{180, 190}, 'r'}, {{220, 100}, 'b'}, {{380, 100}, 'b'}}},
    {"keep width", fmKeepWidth, false, false, {{{20, 20}, 'r'}, {{180, 80}, 'b'}, {{100, 150}, 'w'}}},
    {"stretched into the box whatever the mode", fmProportional, true, false,
     {{{20, 190}, 'r'}, {{180, 190}, 'b'}, {{220, 100}, 'w'}}},
    {"natural size at the corner", fmProportional, false, true,
     {{{10, 10}, 'r'}, {{70, 10}, 'b'}, {{100, 100}, 'w'}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Image = Put<TQRGrImage>(100, 100, 200, 200);
    TBitmap Bitmap;
    Bitmap.Image() = Halves(80, 40);
    Image->Picture()->SetGraphic(&Bitmap);
    Image->SetFitMode(C.Mode);
    Image->SetStretch(C.Stretch);
    Image->SetClipImage(C.ClipImage);
    const QImage Got = Played(*PrintPage(Image));
    const QRect R = Box(*Image);
    for (const auto& [P, Want] : C.Points) {
      const QRgb Px = Got.pixel(R.topLeft() + P);
      // Any letter other than r and b is checked as white.
      const bool Ok = Want == 'r' ? IsRed(Px) : Want == 'b' ? IsBlue(Px) : IsWhite(Px);
      EXPECT_TRUE(Ok) << P.x() << "," << P.y() << " should be " << Want << ", is " << std::hex << Px;
    }
    // The next round puts a new image at the same place, so this one has to be gone before that
    // page is printed.
    delete Image;
  }
}

// A photograph in a bytea column is fitted like a picture of the form; the
// side kept is told after the print, and an empty field fills the box.
TEST_F(GraphicControlsTest, FieldPictureIsFittedFromARealQuery)
{
  QByteArray Png;
  QBuffer Buffer(&Png);
  Buffer.open(QIODevice::WriteOnly);
  Halves(80, 40).save(&Buffer, "PNG");
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  // Declared after the connection it uses, so it is destroyed first.
  TADOQuery Q(nullptr);
  Q.SetConnection(&Db);
  // The picture travels inside the statement as hex digits, which need no escaping between the
  // quotes, and decode turns them back into bytes. No table has to exist. The cast gives the null
  // column the bytea type as well.
  Q.SQL()->SetText(QStringLiteral("select decode('%1', 'hex') as pic, null::bytea as nothing")
                       .arg(QString::fromLatin1(Png.toHex())));
  Q.Open();

  auto* Image = Put<TQRGrDBImage>(100, 100, 200, 200);
  Image->SetDataSet(&Q);
  Image->SetDataField(QStringLiteral("pic"));
  // Without centring the 200 x 100 result starts at the top of the box, so y = 20 and 80 hit the
  // picture and y = 150 lies below it. Centred, it would start at y = 50 and the first point would
  // be white.
  Image->SetCenter(false);
  Image->SetFitMode(fmKeepWidth);
  QImage Got = Played(*PrintPage(Image));
  QRect R = Box(*Image);
  EXPECT_TRUE(Image->KeptWidth());
  EXPECT_FALSE(Image->KeptHeight());
  EXPECT_TRUE(IsRed(Got.pixel(R.topLeft() + QPoint(20, 20))));
  EXPECT_TRUE(IsBlue(Got.pixel(R.topLeft() + QPoint(180, 80))));
  EXPECT_TRUE(IsWhite(Got.pixel(R.topLeft() + QPoint(100, 150))));
  // The control never asks its band to grow for a tall picture.
  Extended Height = -1;
  // The -1 is a marker: finding it unchanged shows that the call wrote no height at all.
  Image->GetExpandedHeight(Height);
  EXPECT_EQ(Height, -1);
  Image->Unprepare();

  // Centring is still off, but this mode centres regardless: the picture now lies from y = 50 to
  // 150, which turns y = 30 white. R stays valid because the control has not moved.
  Image->SetFitMode(fmInsideProp);
  Got = Played(*PrintPage(Image));
  EXPECT_FALSE(Image->KeptWidth());
  EXPECT_FALSE(Image->KeptHeight());
  EXPECT_TRUE(IsWhite(Got.pixel(R.topLeft() + QPoint(100, 30))));
  EXPECT_TRUE(IsBlue(Got.pixel(R.topLeft() + QPoint(180, 100))));
  Image->Unprepare();

  // An empty field with Stretch fills the box with the control's colour.
  Image->SetDataField(QStringLiteral("nothing"));
  Image->SetStretch(true);
  Image->SetColor(clRed);
  Got = Played(*PrintPage(Image));
  EXPECT_TRUE(IsRed(Got.pixel(R.center())));
  Image->Unprepare();
}

// ---------------------------------------------------------------------------
// Rules and PDF shapes

TEST_F(GraphicControlsTest, RuleDrawsAtMidHeightAndReachesOnlyPdfAndHtml)
{
  auto* Rule = Put<TQRHRule>(100, 100, 200, 20);
  EXPECT_EQ(Rule->Width(), 200);
  const QImage Got = Played(*PrintPage(Rule));
  const QRect R = Box(*Rule);
  const int Mid = R.top() + R.height() / 2;
  // Three rows are counted around the middle to allow for a line rounded one pixel up or down, and
  // two pixels may be missing along its length. The check below stops two rows short of the middle
  // so that the line itself is not counted.
  EXPECT_GE(DarkIn(Got, QRect(R.left(), Mid - 1, R.width(), 3)), R.width() - 2);
  EXPECT_EQ(DarkIn(Got, QRect(R.left(), R.top(), R.width(), R.height() / 2 - 2)), 0);

  struct Case {
    const char* Name;
    // A factory rather than an object, so each case counts from an empty recorder.
    std::function<std::unique_ptr<TExportRecorder>()> Make;
    Integer Graphics;
  };
  const Case Cases[] = {
    {"PDF", [] { return std::make_unique<TPdfStandIn>(); }, 1},
    {"HTML", [] { return std::make_unique<THtmlStandIn>(); }, 1},
    {"XLSX", [] { return std::make_unique<TXlsxStandIn>(); }, 0},
    {"another", [] { return std::make_unique<TExportRecorder>(); }, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Filter = C.Make();
    Report.SetExportFilter(Filter.get());
    PrintPage(Rule);
    // The report holds a plain pointer while the recorder dies at the end of this round, so it
    // must be detached first.
    Report.SetExportFilter(nullptr);
    EXPECT_EQ(Filter->Calls.size(), C.Graphics);
    if (C.Graphics == 1) {
      EXPECT_EQ(Filter->Calls.front(), "graphic TQRHRule");
      // The export is given the control's top left corner, not the mid height at which the line
      // appears on the page.
      EXPECT_EQ(Filter->Points.front(), TPoint(R.left(), R.top()));
    }
  }
}

TEST_F(GraphicControlsTest, PdfShapeKindsOnThePageAndOnlyInPdf)
{
  struct Case {
    TQRShapeType Kind;
    bool Draws;
  };
  const Case Cases[] = {
    {qrsRectangle, true}, {qrsCircle, true}, {qrsVertLine, true}, {qrsHorLine, true}, {qrsTopAndBottom, true},
    {qrsRightAndLeft, true}, {qrsRoundRect, false}, {qrsLeftDiagonal, false}, {qrsRightDiagonal, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    auto* Shape = Put<TQRPDFShape>(100, 100, 200, 100);
    Shape->SetShapeType(C.Kind);
    const QImage Got = Played(*PrintPage(Shape));
    // Widened by a pixel on every side so that outlines drawn on the very edge are counted too.
    const Integer Dark = DarkIn(Got, Box(*Shape).adjusted(-1, -1, 1, 1));
    // The shortest figure is the vertical line, 100 pixels in a shape 100 high; 90 leaves room for
    // rounding at its ends.
    if (C.Draws)
      EXPECT_GT(Dark, 90);
    else
      EXPECT_EQ(Dark, 0);
    delete Shape;
  }
  auto* Shape = Put<TQRPDFShape>(100, 100, 200, 100);
  TPdfStandIn Pdf;
  THtmlStandIn Html;
  for (TExportRecorder* F : std::initializer_list<TExportRecorder*>{&Pdf, &Html}) {
    Report.SetExportFilter(F);
    PrintPage(Shape);
  }
  Report.SetExportFilter(nullptr);
  EXPECT_EQ(Pdf.Calls, QStringList{"graphic TQRPDFShape"});
  EXPECT_TRUE(Html.Calls.isEmpty());
  // A disabled shape leaves no trace anywhere.
  Shape->SetEnabled(false);
  // Visible is switched on explicitly, so the empty result can only come from the shape being
  // disabled.
  Shape->SetVisible(true);
  Report.SetExportFilter(&Pdf);
  const QImage Got = Played(*PrintPage(Shape));
  Report.SetExportFilter(nullptr);
  // The recorder still holds the call from the loop above, so a size of 1 means this print added
  // nothing.
  EXPECT_EQ(Pdf.Calls.size(), 1);
  EXPECT_EQ(DarkIn(Got, Box(*Shape).adjusted(-1, -1, 1, 1)), 0);
}

// ---------------------------------------------------------------------------
// HTML labels

TEST_F(GraphicControlsTest, HtmlLabelPrintsOneLineAndSendsItsPlaceholder)
{
  auto* Link = Put<TQRHTMLLabel>(100, 100, 60, 20);
  Link->SetName(QStringLiteral("Link1"));
  // Keeps the control 60 wide; the overflow checks below depend on the caption being longer than
  // that.
  Link->SetAutoSize(false);
  Link->Font()->SetName(QStringLiteral("Arial"));
  Link->Font()->SetSize(10);
  const String Caption = QStringLiteral("Перейти к накладной номер 42 от 15.03.2026");
  Link->SetCaption(Caption);
  Link->SetLinkText(QStringLiteral("https://example.invalid/42"));
  Integer Calls = 0;
  // Would give itself away twice if it ran: by the count and by the changed text on the page and
  // in the exports.
  Link->OnPrint = [&Calls](TObject*, String& Value) {
    ++Calls;
    Value = QStringLiteral("changed");
  };

  // Longer than the control: one line, unbroken, past the right edge.
  std::unique_ptr<TMetafile> Page = PrintPage(Link);
  EXPECT_EQ(Page->Texts(), QStringList{Caption});
  const QImage Got = Played(*Page);
  const QRect R = Box(*Link);
  // The strip begins 20 pixels beyond the control, so dark pixels there can only come from text
  // running on past its edge.
  EXPECT_GT(DarkIn(Got, QRect(R.right() + 20, R.top(), 100, R.height())), 0);

  struct Case {
    const char* Name;
    bool ShowOnDocs;
    std::function<std::unique_ptr<TExportRecorder>()> Make;
    QStringList Calls;
    bool OnPage;
  };
  // The placeholder is the label's name between %! and !%, here Link1. ShowOnDocs governs the page
  // and the PDF, while HTML receives the placeholder either way.
  const Case Cases[] = {
    {"HTML gets the placeholder", true, [] { return std::make_unique<THtmlStandIn>(); }, {"text %!Link1!%"}, true},
    {"HTML gets it when hidden", false, [] { return std::make_unique<THtmlStandIn>(); }, {"text %!Link1!%"}, false},
    {"PDF gets the caption", true, [] { return std::make_unique<TPdfStandIn>(); }, {"text " + Caption}, true},
    {"nothing to PDF when hidden", false, [] { return std::make_unique<TPdfStandIn>(); }, {}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Link->SetShowOnDocs(C.ShowOnDocs);
    auto Filter = C.Make();
    Report.SetExportFilter(Filter.get());
    Page = PrintPage(Link);
    Report.SetExportFilter(nullptr);
    EXPECT_EQ(Filter->Calls, C.Calls);
    EXPECT_EQ(Page->Texts(), C.OnPage ? QStringList{Caption} : QStringList{});
  }
  // Covers all five pages printed above, the first one and one for each case.
  EXPECT_EQ(Calls, 0) << "OnPrint is kept but never called";
}

// The label's "FontSize" is stored and applied when the form is read.
TEST_F(GraphicControlsTest, HtmlLabelKeepsItsPropertiesInAForm)
{
  auto* Link = Put<TQRHTMLLabel>(10, 10, 60, 20);
  Link->SetName(QStringLiteral("Link1"));
  Link->SetCaption(QStringLiteral("Склад"));
  Link->SetLinkType(ldNameJump);
  Link->SetLinkText(QStringLiteral("stock"));
  Link->SetShowOnDocs(false);
  Link->Font()->SetSize(14);
  Report.SetName(QStringLiteral("Report1"));
  const String Text = WriteComponentToText(&Report);
  EXPECT_TRUE(Text.contains(QStringLiteral("FontSize = 14"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("LinkType = ldNameJump")));

  TQRReport Copy(nullptr);
  ReadComponentFromText(Text, &Copy);
  // The cast yields null both when no component has that name and when it came back as another
  // class, so the assertion covers both before Read is used.
  auto* Read = dynamic_cast<TQRHTMLLabel*>(Copy.FindComponent(QStringLiteral("Link1")));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->Caption(), "Склад");
  EXPECT_EQ(Read->LinkType(), ldNameJump);
  EXPECT_EQ(Read->LinkText(), "stock");
  EXPECT_FALSE(Read->ShowOnDocs());
  EXPECT_EQ(Read->Font()->Size(), 14);
}

} // namespace
