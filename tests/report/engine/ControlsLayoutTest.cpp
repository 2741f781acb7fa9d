// ControlsLayoutTest.cpp: a report layout written as a form description with
// a printable grid, a check box, a gated child band, a rule and a fitted
// picture, read by the form reader and run over a real PostgreSQL query;
// the pages are checked as texts and positions and played to a PNG.
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRPCtrls.h"

#include "platform/data/ADODB.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The stored form of a picture, as the form writer gives it, indented for
// a control two levels down.
String PictureData(const QImage& Source)
{
  TQRGrImage Image(nullptr);
  Image.SetName(QStringLiteral("Photo"));
  TBitmap Bitmap;
  Bitmap.Image() = Source;
  Image.Picture()->SetGraphic(&Bitmap);
  const QStringList Lines = WriteComponentToText(&Image).split(QLatin1Char('\n'));
  QStringList Data;
  bool In = false;
  for (const QString& L : Lines) {
    if (L.trimmed().startsWith(QStringLiteral("Picture.Data")))
      In = true;
    if (In)
      Data << QStringLiteral("    ") + L;
    if (In && L.trimmed().endsWith(QLatin1Char('}')))
      break;
  }
  return Data.join(QLatin1Char('\n'));
}

const char* const ControlsLayoutForm = R"(object Report1: TQRReport
  Left = 0
  Top = 0
  Width = 794
  Height = 1123
  object DetailBand1: TQRBand
    Size.Values = (
      340
      1900)
    BandType = rbDetail
    object Grid1: TQRPGrid
      Size.Values = (
        160
        20
        20
        950)
      Rows = 2
      ColumnSizes.Strings = (
        '150'
        'auto')
      FirstCellColor = clSilver
      FirstRowColor = clSilver
      Frame.DrawTop = True
      Frame.DrawBottom = True
      Frame.DrawLeft = True
      Frame.DrawRight = True
      Font.Name = 'Arial'
      Font.Height = -13
      XLColumn = 1
    end
    object Enough1: TQRPCheckBox
      Size.Values = (
        50
        1000
        20
        50)
      CheckmarkType = cmHook
      Pen.Width = 2
      Ctl3D = True
    end
    object Rule1: TQRHRule
      Size.Values = (
        30
        20
        210
        1380)
      Pen.Width = 2
      Pen.Color = clNavy
    end
    object Photo1: TQRGrImage
      Size.Values = (
        260
        1480
        20
        260)
      FitMode = fmInsideProp
%PICTURE%
    end
  end
  object Note1: TQRPChildBand
    Size.Values = (
      80
      1900)
    ParentBand = DetailBand1
    Expression = '[qty] > 5'


    object NoteLabel1: TQRLabel
      AutoSize = False
      Caption = 'Выше нормы'
      Size.Values = (
        50
        20
        10
        500)
      Font.Name = 'Arial'
      Font.Height = -13
    end
  end
end
)";

TEST(QRControlsLayout, FormWithGridCheckBoxChildBandRuleAndPicture)
{
  RegisterQRCtrlsClasses();
  QImage Source(120, 60, QImage::Format_ARGB32);
  {
    QPainter P(&Source);
    P.fillRect(0, 0, 60, 60, QColor(200, 40, 40));
    P.fillRect(60, 0, 60, 60, QColor(40, 40, 200));
  }
  const String Text = QString::fromUtf8(ControlsLayoutForm).replace(QStringLiteral("%PICTURE%"), PictureData(Source));
  TComponent Form(nullptr);
  auto* Report = new TQRReport(&Form);
  ReadComponentFromText(Text, Report);

  auto* Detail = dynamic_cast<TQRBand*>(Report->FindComponent(QStringLiteral("DetailBand1")));
  auto* Grid = dynamic_cast<TQRPGrid*>(Report->FindComponent(QStringLiteral("Grid1")));
  auto* Enough = dynamic_cast<TQRPCheckBox*>(Report->FindComponent(QStringLiteral("Enough1")));
  auto* Note = dynamic_cast<TQRPChildBand*>(Report->FindComponent(QStringLiteral("Note1")));
  auto* Photo = dynamic_cast<TQRGrImage*>(Report->FindComponent(QStringLiteral("Photo1")));
  auto* NoteLabel = dynamic_cast<TQRLabel*>(Report->FindComponent(QStringLiteral("NoteLabel1")));
  ASSERT_TRUE(Detail && Grid && Enough && Note && Photo && NoteLabel);
  // The label keeps the bounds stored in millimetres.
  NoteLabel->Size()->SetUnits(TQRUnit::MM);
  EXPECT_NEAR(NoteLabel->Size()->Width(), 50, 0.5);
  EXPECT_NEAR(NoteLabel->Size()->Left(), 2, 0.5);
  EXPECT_NEAR(NoteLabel->Size()->Top(), 1, 0.5);
  // What the reader made of the stored values.
  EXPECT_EQ(Grid->ColumnSizes()->Count(), 2);
  EXPECT_EQ(Grid->ColumnSizes()->Strings(1), "20");
  EXPECT_EQ(Grid->Rows(), 2);
  EXPECT_EQ(Grid->FirstRowColor(), clSilver);
  EXPECT_EQ(Enough->CheckmarkType(), cmHook);
  EXPECT_TRUE(Enough->Ctl3D());
  EXPECT_EQ(Note->ParentBand(), Detail);
  EXPECT_EQ(Note->Expression(), "[qty] > 5");
  EXPECT_EQ(Photo->FitMode(), fmInsideProp);
  EXPECT_EQ(Photo->Picture()->Width(), 120);

  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  TADOQuery Query(nullptr);
  Query.SetConnection(&Db);
  Query.SQL()->SetText(QStringLiteral("select * from (values ('Болт М8', 12), ('Гайка М8', 3), ('Шайба 8', 7)) "
                                      "as t(name, qty)"));
  Query.Open();
  Report->SetDataSet(&Query);
  // The form's handler fills the grid and the box from the record.
  Grid->Cells(0, 0)->Caption = QStringLiteral("Изделие");
  Grid->Cells(1, 0)->Caption = QStringLiteral("Кол-во");
  Grid->Cells(2, 0)->Caption = QStringLiteral("Ед.");
  Grid->Cells(1, 1)->HorizAlignment = haRight;
  Detail->BeforePrint = [&](TQRCustomBand*, bool&) {
    Grid->Cells(0, 1)->Caption = Query.FieldByName(QStringLiteral("name"))->AsString();
    Grid->Cells(1, 1)->Caption = Query.FieldByName(QStringLiteral("qty"))->AsString();
    Grid->Cells(2, 1)->Caption = QStringLiteral("шт");
    Enough->SetChecked(Query.FieldByName(QStringLiteral("qty"))->AsInteger() > 5);
  };

  Report->Prepare();
  const auto Pages = DumpPages(*Report->QRPrinter());
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(PagesAsText(Pages), "Изделие Болт М8 Кол-во 12 Ед. шт Выше нормы "
                                "Изделие Гайка М8 Кол-во 3 Ед. шт "
                                "Изделие Шайба 8 Кол-во 7 Ед. шт Выше нормы");
  const std::vector<TPageText>& P = Pages[0];
  // Columns: 150 screen pixels for the first, 20 for the second; records
  // 34 mm apart, a note of 8 mm under the first.
  auto At = [&](std::size_t I) { return std::make_pair(P[I].XMM, P[I].YMM); };
  EXPECT_EQ(At(0).second, At(2).second);
  EXPECT_NEAR(At(2).first - At(0).first, 150 * 25.4 / 96, 1);
  EXPECT_NEAR(At(4).first - At(2).first, 20 * 25.4 / 96, 1);
  EXPECT_NEAR(At(1).second - At(0).second, 8, 1);    // two rows in 16 mm
  EXPECT_NEAR(At(6).second - At(0).second, 34 + 1 - 2, 1);   // the note's label under the band
  EXPECT_EQ(At(7).second - At(0).second, 34 + 8);     // the second record after the note
  EXPECT_EQ(At(13).second - At(7).second, 34);        // the third: no note between
  // The page as pixels: grid, box, rule and picture where the form puts them.
  std::unique_ptr<TMetafile> Page = Report->QRPrinter()->GetPage(1);
  TBitmap B(Page->Width(), Page->Height());
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(TRect(0, 0, Page->Width(), Page->Height()));
  B.Canvas()->Draw(0, 0, Page.get());
  const QImage Got = B.Image().convertToFormat(QImage::Format_RGB32);
  const QString Dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
  if (!Dir.isEmpty()) {
    QDir().mkpath(Dir);
    EXPECT_TRUE(Got.save(Dir + QStringLiteral("/report_controls_layout.png")));
  }
  // Page pixels of a point given in millimetres from the band's origin.
  TQRPage& Page1 = *Report->Page();
  Page1.SetUnits(TQRUnit::MM);
  TQRPrinter& Job = *Report->QRPrinter();
  const auto Px = [&](double XMM, double YMM) {
    return QPoint(Job.XPos((Page1.LeftMargin() + XMM) * 10), Job.YPos((Page1.TopMargin() + YMM) * 10));
  };
  // The picture (2:1 in a square) fills the width of its box, half its
  // height, centred; the header cells are silver; the rule navy.
  const QRgb Red = Got.pixel(Px(148 + 6, 2 + 13));
  const QRgb Blue = Got.pixel(Px(148 + 20, 2 + 13));
  EXPECT_TRUE(qRed(Red) > 150 && qBlue(Red) < 90) << std::hex << Red;
  EXPECT_TRUE(qBlue(Blue) > 150 && qRed(Blue) < 90) << std::hex << Blue;
  EXPECT_EQ(Got.pixel(Px(148 + 13, 2 + 3)), qRgb(255, 255, 255));
  EXPECT_EQ(Got.pixel(Px(2 + 60, 2 + 4)), qRgb(0xC0, 0xC0, 0xC0));
  const QRgb Rule = Got.pixel(Px(2 + 60, 21 + 1.5));
  EXPECT_TRUE(qBlue(Rule) > 100 && qRed(Rule) < 40) << std::hex << Rule;
  // Every record's header prints alike: same ink in the same place.
  const auto Ink = [&](double YMM) {
    const QRect R(Px(2, YMM), Px(2 + 39, YMM + 8));
    int N = 0;
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
      for (int X = R.left(); X <= R.right(); ++X)
        N += qGray(Got.pixel(X, Y)) < 100;
    return N;
  };
  EXPECT_GT(Ink(2), 30);
  EXPECT_NEAR(Ink(2), Ink(2 + 34 + 8), 8);
  EXPECT_NEAR(Ink(2), Ink(2 + 34 + 8 + 34), 8);
}

} // namespace
