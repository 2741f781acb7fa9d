// GridCheckBoxTest.cpp: the printable grid's sizes, cells, rules, clipping
// and what its export hands to the filters; the printable check box by
// state and kind; the child band gated by an expression over a real query,
// the spacer row of label sheets and controls that follow the band.
#include "report/engine/QRPCtrls.h"

#include "platform/data/ADODB.h"
#include "tests/report/engine/ControlTestSupport.h"
#include "tests/report/engine/ExportRecorder.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

namespace {

using GridTest = ExportingControlTest;

constexpr Extended UnitsPerPixel = 254.0 / 96;

QStringList Strings(const TStrings& S)
{
  QStringList L;
  for (Integer I = 0; I < S.Count(); ++I)
    L << S.Strings(I);
  return L;
}

// ---------------------------------------------------------------------------
// Sizes

TEST_F(GridTest, ColumnSizesKeepNumbersReplaceWordsAndShareTheRest)
{
  auto* Grid = Put<TQRPGrid>(0, 0, 300, 90);
  EXPECT_EQ(Grid->Columns(), 3);
  EXPECT_EQ(Grid->Rows(), 3);
  TStringList Sizes;
  Sizes.Add(QStringLiteral("50"));
  Sizes.Add(QStringLiteral("широкая"));
  Grid->SetColumnSizes(&Sizes);
  EXPECT_EQ(Strings(*Grid->ColumnSizes()), (QStringList{"50", "20"}));
  EXPECT_EQ(Grid->Width(), 300) << "a partial list leaves the width alone";
  Report.SetUnits(TQRUnit::Native);
  std::vector<Extended> W = Grid->ColumnWidths();
  ASSERT_EQ(W.size(), 3u);
  EXPECT_NEAR(double(W[0]), 50 * UnitsPerPixel, 1e-6);
  EXPECT_NEAR(double(W[1]), 20 * UnitsPerPixel, 1e-6);
  EXPECT_NEAR(double(W[2]), double(Grid->Size()->Width()) - 70 * UnitsPerPixel, 1e-6);

  // An empty list shares equally; rows follow the same rule.
  Sizes.Clear();
  Grid->SetColumnSizes(&Sizes);
  W = Grid->ColumnWidths();
  EXPECT_NEAR(double(W[1]), double(Grid->Size()->Width()) / 3, 1e-6);

  // A full list sets the width, with the drawn left and right frame sides.
  Grid->Frame()->SetDrawLeft(true);
  Grid->Frame()->SetDrawRight(true);
  Grid->Frame()->SetWidth(2);
  for (const char* S : {"10", "x", "30", "40"})
    Sizes.Add(QString::fromLatin1(S));
  Grid->SetColumnSizes(&Sizes);
  EXPECT_EQ(Strings(*Grid->ColumnSizes()), (QStringList{"10", "20", "30"}));
  EXPECT_EQ(Grid->Width(), 64);
  // Fewer columns cut the list and free the cells.
  Grid->SetColumns(2);
  EXPECT_EQ(Strings(*Grid->ColumnSizes()), (QStringList{"10", "20"}));
  EXPECT_EQ(Grid->Cells(2, 0), nullptr);
  EXPECT_NE(Grid->Cells(1, 2), nullptr);
  Grid->SetRows(5);
  EXPECT_NE(Grid->Cells(1, 4), nullptr);
  EXPECT_EQ(Grid->Cells(-1, 0), nullptr);
}

TEST_F(GridTest, FirstRowColumnAndCellColours)
{
  auto* Grid = Put<TQRPGrid>(0, 0, 90, 90);
  Grid->SetFirstRowColor(clYellow);
  Grid->SetFirstColumnColor(clAqua);
  Grid->SetFirstCellColor(clRed);
  EXPECT_EQ(Grid->Cells(1, 0)->Brush->Color(), clYellow);
  EXPECT_EQ(Grid->Cells(2, 0)->Brush->Color(), clYellow);
  EXPECT_EQ(Grid->Cells(0, 2)->Brush->Color(), clAqua);
  EXPECT_EQ(Grid->Cells(0, 0)->Brush->Color(), clRed);
  EXPECT_EQ(Grid->Cells(1, 1)->Brush->Color(), clWhite);
  // A new grid colour carries over to the first row and column that had
  // the old one, not to those that have their own.
  Grid->SetFirstRowColor(clWhite);
  TBrush Green;
  Green.SetColor(clGreen);
  Grid->SetBrush(&Green);
  EXPECT_EQ(Grid->Brush()->Color(), clGreen);
  EXPECT_EQ(Grid->FirstRowColor(), clGreen);
  EXPECT_EQ(Grid->FirstColumnColor(), clAqua);
  EXPECT_EQ(Grid->FirstCellColor(), clRed);
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(GridTest, NoRowsPrintsNothingNotEvenItsFrame)
{
  auto* Grid = Put<TQRPGrid>(100, 100, 200, 100);
  Grid->Frame()->SetDrawTop(true);
  Grid->Frame()->SetDrawLeft(true);
  Grid->Brush()->SetColor(clRed);
  Grid->SetRows(0);
  TExportRecorder Filter;
  Report.SetExportFilter(&Filter);
  const QImage Got = Played(*PrintPage(Grid));
  Report.SetExportFilter(nullptr);
  EXPECT_EQ(Differing(Got, White(Got.size())), 0);
  EXPECT_TRUE(Filter.Calls.isEmpty());
  // With rows, the same grid shows its rules and frame.
  Grid->SetRows(2);
  const QImage Shown = Played(*PrintPage(Grid));
  EXPECT_GT(Differing(Shown, White(Shown.size())), 300);
}

TEST_F(GridTest, CellsRulesAndJoinedFirstColumnOnThePage)
{
  auto* Grid = Put<TQRPGrid>(100, 100, 300, 150);
  TStringList Sizes;
  for (const char* S : {"100", "100", "100"})
    Sizes.Add(QString::fromLatin1(S));
  Grid->SetColumnSizes(&Sizes);
  Sizes.Clear();
  for (const char* S : {"50", "50", "50"})
    Sizes.Add(QString::fromLatin1(S));
  Grid->SetRowSizes(&Sizes);
  Grid->Cells(2, 2)->Brush->SetColor(clBlue);
  Grid->SetFirstColumnJoined(true);
  Grid->SetDrawFirstRowLine(false);
  const QImage Got = Played(*PrintPage(Grid));
  const QRect R = Box(*Grid);
  // The blue cell fills its rectangle.
  const QRgb Blue = Got.pixel(R.left() + 250, R.top() + 125);
  EXPECT_TRUE(qBlue(Blue) > 200 && qRed(Blue) < 60) << std::hex << Blue;
  // The first row line is left out; the second starts after the joined
  // first column.
  EXPECT_EQ(DarkIn(Got, QRect(R.left() + 110, R.top() + 49, 80, 3)), 0);
  EXPECT_EQ(DarkIn(Got, QRect(R.left() + 10, R.top() + 99, 80, 3)), 0);
  EXPECT_GE(DarkIn(Got, QRect(R.left() + 110, R.top() + 99, 80, 3)), 80);
  // Column rules run the full height.
  EXPECT_GE(DarkIn(Got, QRect(R.left() + 99, R.top() + 5, 3, 140)), 140);
  EXPECT_GE(DarkIn(Got, QRect(R.left() + 199, R.top() + 5, 3, 140)), 140);
}

TEST_F(GridTest, CaptionIsClippedAtTheCellsInnerRectangle)
{
  auto* Grid = Put<TQRPGrid>(100, 100, 240, 60);
  Grid->SetColumns(2);
  Grid->SetRows(1);
  Grid->Font()->SetName(QStringLiteral("Arial"));
  Grid->Font()->SetSize(12);
  Grid->Cells(0, 0)->Caption = QStringLiteral("ШШШШШШШШШШШШШШШШШШШШШШШШШШШШШ");
  Grid->Pen()->SetColor(clRed);   // rules apart from the black text
  const std::unique_ptr<TMetafile> Page = PrintPage(Grid);
  EXPECT_EQ(Page->Texts(), QStringList{Grid->Cells(0, 0)->Caption});
  const QImage Got = Played(*Page);
  const QRect R = Box(*Grid);
  auto Black = [&](const QRect& Area) {
    Integer N = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
      for (int X = Area.left(); X <= Area.right(); ++X) {
        const QRgb P = Got.pixel(X, Y);
        if (qRed(P) < 100 && qGreen(P) < 100 && qBlue(P) < 100)
          ++N;
      }
    return N;
  };
  // The text shows in its cell and stops short of the column rule by the
  // cell's inner margin: nothing black in the second column.
  EXPECT_GT(Black(QRect(R.left() + 5, R.top() + 2, 100, R.height() - 4)), 50);
  EXPECT_EQ(Black(QRect(R.left() + 118, R.top(), 120, R.height())), 0);
}

// The filters receive the rules, the coloured cells and the texts; an XLSX
// filter gets full records, every other filter plain texts.
TEST_F(GridTest, ExportCallsAFilterReceives)
{
  auto* Grid = Put<TQRPGrid>(100, 100, 300, 100);
  Grid->SetName(QStringLiteral("Sheet"));
  Grid->SetRows(2);
  Grid->SetXLColumn(4);
  Grid->SetFirstCellColor(clYellow);
  Grid->SetFirstRowColor(clAqua);
  Grid->Cells(0, 0)->Caption = QStringLiteral("Изделие");
  Grid->Cells(1, 0)->Caption = QStringLiteral("Кол-во");
  Grid->Cells(2, 0)->Caption = QStringLiteral("Сумма");
  Grid->Cells(0, 1)->Caption = QStringLiteral("Болт М8");
  Grid->Cells(1, 1)->Caption = QStringLiteral("12");
  Grid->Cells(1, 1)->HorizAlignment = haRight;
  Grid->Cells(1, 1)->ExportType = exptNumeric;
  Grid->Cells(2, 1)->Caption = QStringLiteral("1 250,00");
  Grid->Cells(2, 1)->XLNumFormat = nfDec2;
  Grid->SetCellHorizAlignment(haCenter);
  // Horizontal rules come from the hook's bitmap, vertical ones are drawn.
  Integer Hooked = 0;
  Grid->OnDrawLine = [&Hooked](TObject*, double X1, double Y1, double X2, double Y2, TCanvas*, TBitmap* Bmp, bool&,
                               bool& UseBmp) {
    ++Hooked;
    if (Y1 == Y2) {
      EXPECT_LT(X1, X2);
      Bmp->Canvas()->Brush()->SetColor(clRed);
      Bmp->Canvas()->FillRect(TRect(0, 0, Bmp->Width(), Bmp->Height()));
      UseBmp = true;
    } else {
      EXPECT_LT(Y1, Y2);
    }
  };

  TXlsxStandIn Xlsx;
  Report.SetExportFilter(&Xlsx);
  const QImage Got = Played(*PrintPage(Grid));
  Report.SetExportFilter(nullptr);
  const QRect R = Box(*Grid);
  EXPECT_EQ(Hooked, 3);
  EXPECT_EQ(Xlsx.Calls, (QStringList{
                            "shape 0 clYellow", "shape 0 clAqua", "shape 0 clAqua",   // coloured cells
                            "image LineImage_H 300x1",                                 // the row rule
                            "shape 2 clWhite", "shape 2 clWhite",                      // the column rules
                            "record Изделие", "record Болт М8", "record Кол-во", "record 12", "record Сумма",
                            "record 1 250,00",
                        }))
      << Xlsx.Calls.join(QStringLiteral(" / ")).toStdString();
  ASSERT_EQ(Xlsx.Records.size(), 6u);
  const TExportInfoRec& Name = Xlsx.Records[0];
  EXPECT_EQ(Name.Column, 4);
  EXPECT_EQ(Name.BGColor, clYellow);
  EXPECT_EQ(Name.Alignment, taCenter);
  const TExportInfoRec& Qty = Xlsx.Records[3];
  EXPECT_EQ(Qty.Column, 5);
  EXPECT_EQ(Qty.Alignment, taRightJustify);
  EXPECT_EQ(Qty.ExportAs, exptNumeric);
  EXPECT_EQ(Qty.BGColor, clWhite);
  EXPECT_EQ(Xlsx.Records[2].BGColor, clAqua);
  EXPECT_EQ(Xlsx.Records[5].XLNumFormat, nfDec2);
  EXPECT_EQ(Xlsx.Records[5].Column, 6);
  // Records of one row share their height; the second row lies lower.
  EXPECT_EQ(Xlsx.Records[0].Ypos, Xlsx.Records[2].Ypos);
  EXPECT_GT(Xlsx.Records[1].Ypos, Xlsx.Records[0].Ypos);
  // The hook's red bitmap is drawn on the page as the row rule.
  const QRgb Rule = Got.pixel(R.left() + 150, R.top() + 50);
  EXPECT_TRUE(qRed(Rule) > 200 && qGreen(Rule) < 60) << std::hex << Rule;

  TExportRecorder Plain;
  Report.SetExportFilter(&Plain);
  Grid->OnDrawLine = nullptr;
  PrintPage(Grid);
  Report.SetExportFilter(nullptr);
  EXPECT_EQ(Plain.Calls.filter(QStringLiteral("text ")),
            (QStringList{"text Изделие", "text Болт М8", "text Кол-во", "text 12", "text Сумма", "text 1 250,00"}));
  EXPECT_EQ(Plain.Calls.filter(QStringLiteral("shape 3")).size(), 1) << "the row rule as a shape";
}

// ---------------------------------------------------------------------------
// Check boxes

TEST_F(GridTest, CheckBoxByStateAndKind)
{
  struct Case {
    const char* Name;
    bool Checked;
    TQRPCheckmarkType Kind;
    bool Ctl3D;
    bool MarkInside;
  };
  const Case Cases[] = {
    {"checked cross", true, cmCross, false, true},
    {"checked hook", true, cmHook, false, true},
    {"unchecked cross: background, bevel and frame only", false, cmCross, true, false},
    {"unchecked hook", false, cmHook, false, false},
    {"checked glyph", true, cmGlyph, false, true},
    {"unchecked glyph", false, cmGlyph, false, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Box = Put<TQRPCheckBox>(100, 100, 60, 60);
    EXPECT_TRUE(Box->Frame()->DrawTop() && Box->Frame()->DrawBottom() && Box->Frame()->DrawLeft() &&
                Box->Frame()->DrawRight());
    Box->SetChecked(C.Checked);
    Box->SetCheckmarkType(C.Kind);
    Box->SetCtl3D(C.Ctl3D);
    Box->Brush()->SetColor(clYellow);
    Box->SetCheckmarkDistance(20);
    TBitmap Glyph(8, 8);
    Glyph.Canvas()->Brush()->SetColor(clBlack);
    Glyph.Canvas()->FillRect(TRect(0, 0, 8, 8));
    Box->GlyphChecked()->SetGraphic(&Glyph);
    Box->GlyphUnchecked()->SetGraphic(&Glyph);
    TExportRecorder Filter;
    Report.SetExportFilter(&Filter);
    const QImage Got = Played(*PrintPage(Box));
    Report.SetExportFilter(nullptr);
    const QRect R = ::ControlPageTest::Box(*Box);
    // The background fills the box; the frame draws around it.
    const QRgb Back = Got.pixel(R.left() + 8, R.bottom() - 12);
    EXPECT_TRUE(qRed(Back) > 200 && qGreen(Back) > 200 && qBlue(Back) < 60) << std::hex << Back;
    EXPECT_GE(DarkIn(Got, QRect(R.left() + 10, R.top() - 1, 40, 3)), 40);
    EXPECT_EQ(DarkIn(Got, R.adjusted(12, 12, -12, -12)) > 0, C.MarkInside);
    if (C.Ctl3D) {
      const QRgb Bevel = Got.pixel(R.left() + 30, R.top() + 1);
      EXPECT_EQ(qRed(Bevel), 0x80) << std::hex << Bevel;
    }
    // The glyph goes to the filter as a picture; the frame as its lines.
    EXPECT_EQ(Filter.Calls.filter(QStringLiteral("image")).size(), C.Kind == cmGlyph ? 1 : 0)
        << Filter.Calls.join(QStringLiteral(" / ")).toStdString();
    delete Box;
  }
}

// ---------------------------------------------------------------------------
// Child bands

struct TChildRig {
  explicit TChildRig(const char* Sql)
  {
    RegisterQRCtrlsClasses();
    OpenTestConnection(Db);
    Query = new TADOQuery(Form.get());
    Query->SetConnection(&Db);
    Query->SQL()->SetText(QString::fromUtf8(Sql));
    Query->Open();
    Report = new TQRReport(Form.get());
    Report->SetDataSet(Query);
    Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(10);
    Print(Detail, [this] { return QStringLiteral("row ") + Query->FieldByName(QStringLiteral("n"))->AsString(); });
    Child = new TQRPChildBand(Form.get());
    Child->SetParent(Report);
    Child->SetParentBand(Detail);
    Child->Size()->SetHeight(6);
    Print(Child, [this] { return QStringLiteral("child ") + Query->FieldByName(QStringLiteral("n"))->AsString(); });
  }

  void Print(TQRCustomBand* Band, std::function<String()> Text)
  {
    auto* Item = new TTextItem(Form.get(), std::move(Text));
    Item->SetParent(Band);
    Item->Size()->SetWidth(40);
    Item->Size()->SetHeight(5);
  }

  std::vector<std::vector<TPageText>> Run()
  {
    Report->Prepare();
    return DumpPages(*Report->QRPrinter());
  }

  TADOConnection Db{nullptr};
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TADOQuery* Query = nullptr;
  TQRReport* Report = nullptr;
  TQRBand* Detail = nullptr;
  TQRPChildBand* Child = nullptr;
};

TEST(QRPChildBand, ExpressionGatesTheBandAndTheApplicationsHandler)
{
  TChildRig Rig("select n, n * 10 as amount from generate_series(1, 5) as n");
  struct Case {
    const char* Expression;
    const char* Children;
  };
  const Case Cases[] = {
    {"", "12345"},
    {"[n] > 3", "45"},
    {"[amount] = 20", "2"},
    {"1 = 2", ""},
    {"'not a truth'", "12345"},   // not boolean: as if true
    {"[n] +", "12345"},           // cannot be worked out: as if true
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expression);
    Rig.Child->SetExpression(QString::fromUtf8(C.Expression));
    Integer Asked = 0;
    Rig.Child->FOldBeforePrint = [&Asked](TQRCustomBand*, bool& PrintBand) {
      ++Asked;
      EXPECT_TRUE(PrintBand);
    };
    const std::string Text = PagesAsText(Rig.Run());
    std::string Want;
    for (char N = '1'; N <= '5'; ++N) {
      Want += std::string(Want.empty() ? "" : " ") + "row " + N;
      if (std::string(C.Children).find(N) != std::string::npos)
        Want += std::string(" child ") + N;
    }
    EXPECT_EQ(Text, Want);
    EXPECT_EQ(Asked, Integer(std::string(C.Children).size())) << "the handler runs only when the expression holds";
  }
  // The application's handler has the last word.
  Rig.Child->SetExpression(String());
  Rig.Child->FOldBeforePrint = [&Rig](TQRCustomBand*, bool& PrintBand) {
    PrintBand = Rig.Query->FieldByName(QStringLiteral("n"))->AsInteger() != 4;
  };
  EXPECT_EQ(PagesAsText(Rig.Run()), "row 1 child 1 row 2 child 2 row 3 child 3 row 4 row 5 child 5");
}

// A form's handler for BeforePrint is the application's, behind the gate.
TEST(QRPChildBand, FormHandlerIsChainedBehindTheExpression)
{
  RegisterQRCtrlsClasses();
  TQRPChildBand Band(nullptr);
  const TPropInfo* Info = GetPropInfo(&Band, QStringLiteral("BeforePrint"));
  ASSERT_NE(Info, nullptr);
  Integer Called = 0;
  ASSERT_TRUE(Info->SetEvent(&Band, std::any(TQRBandBeforePrintEvent(
                                          [&Called](TQRCustomBand*, bool&) { ++Called; }))));
  ASSERT_TRUE(Band.BeforePrint);
  bool Print = true;
  Band.SetExpression(QStringLiteral("1 = 2"));
  Band.BeforePrint(&Band, Print);
  EXPECT_FALSE(Print);
  EXPECT_EQ(Called, 0);
  Band.SetExpression(QStringLiteral("1 = 1"));
  Band.BeforePrint(&Band, Print);
  EXPECT_TRUE(Print);
  EXPECT_EQ(Called, 1);
}

// The spacer after each label leaves out the one after the last row of a
// page, on the first page as on the others.
TEST(QRPChildBand, RowSpaceIsLeftOutAfterTheLastRowOfAPage)
{
  TChildRig Rig("select n from generate_series(1, 9) as n");
  Rig.Child->SetName(QStringLiteral("RowSpace"));
  TQRPage& Page = *Rig.Report->Page();
  Page.SetUnits(TQRUnit::MM);
  Page.SetPaperSize(TQRPaperSize::Custom);
  Page.SetWidth(100);
  Page.SetTopMargin(10);
  Page.SetBottomMargin(10);
  // Four labels of 10 mm with three 6 mm spacers fit 58 mm.
  Page.SetLength(20 + 58);
  Rig.Detail->Size()->SetHeight(10);
  Rig.Child->Size()->SetHeight(6);
  const auto Pages = Rig.Run();
  ASSERT_EQ(Pages.size(), 3u) << PagesAsText(Pages);
  auto Count = [](const std::vector<TPageText>& P, const char* Prefix) {
    return std::count_if(P.begin(), P.end(), [&](const TPageText& T) { return T.Text.rfind(Prefix, 0) == 0; });
  };
  EXPECT_EQ(Count(Pages[0], "row"), 4);
  EXPECT_EQ(Count(Pages[0], "child"), 3);
  EXPECT_EQ(Count(Pages[1], "row"), 4);
  EXPECT_EQ(Count(Pages[1], "child"), 3);
  EXPECT_EQ(Count(Pages[2], "row"), 1);
  // The labels of a page stand at equal steps: label, spacer, label.
  EXPECT_EQ(Pages[1][2].YMM - Pages[1][0].YMM, 16);
}

TEST(QRPChildBand, ControlsFollowTheBandsHeight)
{
  RegisterQRCtrlsClasses();
  TQRReport Report(nullptr);
  auto* Band = new TQRPChildBand(&Report);
  Band->SetParent(&Report);
  Band->SetBounds(0, 0, 400, 50);
  auto* Grid = new TQRPGrid(&Report);
  Grid->SetParent(Band);
  Grid->SetBounds(10, 20, 100, 25);
  Grid->SetFixBottomPosition(true);
  auto* Box = new TQRPCheckBox(&Report);
  Box->SetParent(Band);
  Box->SetBounds(200, 5, 17, 17);
  Box->SetStretchHeightWithBand(true);
  auto* Still = new TQRPGrid(&Report);
  Still->SetParent(Band);
  Still->SetBounds(300, 20, 50, 25);

  Band->SetBounds(0, 0, 400, 80);
  EXPECT_EQ(Grid->Top(), 50);
  EXPECT_EQ(Box->Height(), 47);
  EXPECT_EQ(Still->Top(), 20);
  EXPECT_EQ(Still->Height(), 25);
  // Shrinking never moves above the band's top nor below no height.
  Band->SetBounds(0, 0, 400, 10);
  EXPECT_EQ(Grid->Top(), 0);
  EXPECT_EQ(Box->Height(), 0);
}

} // namespace
