// RichTextTest.cpp: the rich text control in report runs over a real
// PostgreSQL query: a long text continued over pages, an empty text, a text
// too big for any page, and the picture handed to an export filter.
#include "report/engine/QRRichText.h"

#include "report/engine/QRCtrls.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include <QDir>
#include <QImage>

#include <vector>

#include <gtest/gtest.h>

namespace {

struct TRichRig {
  TRichRig()
  {
    RegisterQRRichTextClasses();
    OpenTestConnection(Db);
    Query = new TADOQuery(Form.get());
    Query->SetName(QStringLiteral("Rows"));
    Query->SetConnection(&Db);
    Query->SQL()->SetText(QStringLiteral("select 1 as n"));
    Query->Open();
    Report = new TQRReport(Form.get());
    Report->SetDataSet(Query);
    Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(20);
    Rich = new TQRCustomRichText(Form.get());
    Rich->SetName(QStringLiteral("Notes"));
    Rich->SetParent(Detail);
    Rich->Size()->SetLeft(10);
    Rich->Size()->SetTop(0);
    Rich->Size()->SetWidth(150);
    Rich->Size()->SetHeight(20);
    Rich->SetYIncrement(5);
  }

  std::vector<QStringList> Run()
  {
    Report->Prepare();
    return DumpPageTexts(*Report->QRPrinter());
  }

  TADOConnection Db{nullptr};
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TADOQuery* Query = nullptr;
  TQRReport* Report = nullptr;
  TQRBand* Detail = nullptr;
  TQRCustomRichText* Rich = nullptr;
};

// Paragraphs "Paragraph 1" … "Paragraph N", every fifth one bold, as RTF.
AnsiString NumberedParagraphs(Integer N)
{
  AnsiString Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
  for (Integer I = 1; I <= N; ++I) {
    const AnsiString Text = "Paragraph " + AnsiString::number(I);
    Rtf += I % 5 == 0 ? "{\\b " + Text + "}" : Text;
    Rtf += I < N ? "\\par " : "";
  }
  return Rtf + "}";
}

} // namespace

TEST(RichTextInReport, LongTextContinuesOverPagesEachParagraphOnce)
{
  TRichRig Rig;
  Rig.Rich->OwnRichEdit()->SetRtfText(NumberedParagraphs(150));
  Rig.Rich->SetAutoStretch(true);
  const auto Pages = Rig.Run();
  ASSERT_GE(Pages.size(), 3u) << "150 lines of 12-point text need several pages";
  QStringList All;
  for (const QStringList& P : Pages) {
    EXPECT_FALSE(P.isEmpty()) << "every page carries part of the text";
    All += P;
  }
  QStringList Expected;
  for (Integer I = 1; I <= 150; ++I)
    Expected << QStringLiteral("Paragraph %1").arg(I);
  EXPECT_EQ(All, Expected);
  EXPECT_TRUE(Rig.Rich->PrintFinished());

  // Without stretching only what fits the control is printed, and it ends.
  Rig.Rich->SetAutoStretch(false);
  const auto Fixed = Rig.Run();
  ASSERT_EQ(Fixed.size(), 1u);
  ASSERT_FALSE(Fixed[0].isEmpty());
  EXPECT_LT(Fixed[0].size(), 10) << "20 mm hold a few lines only";
  EXPECT_EQ(Fixed[0].front(), QStringLiteral("Paragraph 1"));
  EXPECT_TRUE(Rig.Rich->PrintFinished());
}

TEST(RichTextInReport, TextIsPlacedInsideTheControlAndDrawnOnThePage)
{
  TRichRig Rig;
  Rig.Rich->OwnRichEdit()->SetRtfText(NumberedParagraphs(40));
  Rig.Rich->SetAutoStretch(true);
  Rig.Run();
  TQRPrinter& Job = *Rig.Report->QRPrinter();
  ASSERT_EQ(Job.PageCount(), 1);
  std::unique_ptr<TMetafile> Page = Job.GetPage(1);
  ASSERT_TRUE(Page);
  const auto Texts = PageTexts(*Page);
  ASSERT_EQ(Texts.size(), 40u);
  const Integer Left = Integer(std::lround(Rig.Report->Page()->LeftMargin())) + 10;
  int PreviousY = -1;
  for (const TPageText& T : Texts) {
    EXPECT_NEAR(T.XMM, Left, 1) << T.Text;
    EXPECT_GT(T.YMM, PreviousY) << "lines go down the page: " << T.Text;
    PreviousY = T.YMM;
  }

  // Rendered, the text leaves ink inside the control's column and none to
  // the right of it.
  TBitmap Image(Page->Width(), Page->Height());
  Image.Canvas()->Brush()->SetColor(clWhite);
  Image.Canvas()->FillRect(TRect(0, 0, Page->Width(), Page->Height()));
  Image.Canvas()->Draw(0, 0, Page.get());
  const QImage Shot = Image.Image().copy();
  const QString Out = qEnvironmentVariable("VELMORA_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(Out);
  Shot.save(QDir(Out).filePath(QStringLiteral("richtext-page1.png")));
  const auto Ink = [&](int X0, int X1, int Y0, int Y1) {
    int Count = 0;
    for (int Y = Y0; Y < Y1; ++Y)
      for (int X = X0; X < X1; ++X)
        Count += qGray(Shot.pixel(X, Y)) < 128;
    return Count;
  };
  const int Px = int(std::lround(Left * 96 / 25.4));
  const int Top = int(std::lround(Texts.front().YMM * 96 / 25.4)) - 20;
  const int Bottom = int(std::lround(Texts.back().YMM * 96 / 25.4)) + 5;
  EXPECT_GT(Ink(Px, Px + 150, Top, Bottom), 500);
  EXPECT_EQ(Ink(Px + int(std::lround(150 * 96 / 25.4)) + 5, Shot.width(), Top, Bottom), 0);
}

TEST(RichTextInReport, EmptyTextPrintsNothingAndFinishesAtOnce)
{
  TRichRig Rig;
  Rig.Rich->SetAutoStretch(true);
  const auto Pages = Rig.Run();
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_TRUE(Pages[0].isEmpty());
  EXPECT_TRUE(Rig.Rich->PrintFinished());
  EXPECT_EQ(Rig.Rich->LastCharacter(), 0);
  Extended Height = -1;
  Rig.Rich->GetExpandedHeight(Height);
  EXPECT_NEAR(Height, 20 * 96 / 25.4, 2) << "an empty text keeps the control's height";
}

// A glyph taller than any page never fits: the run ends instead of asking
// for pages for ever, and what does fit before it is printed.
TEST(RichTextInReport, TextTooBigForAFreshPageEnds)
{
  TRichRig Rig;
  Rig.Rich->OwnRichEdit()->SetRtfText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Before\\par\\fs1600 W\\par\\fs24 After}");
  Rig.Rich->SetAutoStretch(true);
  const auto Pages = Rig.Run();
  ASSERT_LE(Pages.size(), 3u);
  ASSERT_FALSE(Pages.empty());
  EXPECT_EQ(Pages.front().value(0), QStringLiteral("Before"));
  EXPECT_TRUE(Rig.Rich->PrintFinished());

  Extended Height = -1;
  Rig.Rich->GetExpandedHeight(Height);   // ends, however far it would have to grow
  EXPECT_GT(Height, 20 * 96 / 25.4);
}

namespace {

// Keeps what the control hands over while the report exports.
class TPictureRecorder : public TQRExportFilter {
public:
  TPictureRecorder() : TQRExportFilter(QStringLiteral("/tmp/unused")) {}
  struct TGot {
    String Name;
    NativeInt Tag;
    Integer Width;
    Integer Height;
    bool Drawn;
  };
  std::vector<TGot> Got;
  void AcceptGraphic(Extended, Extended, TControl* GControl) override
  {
    auto* I = dynamic_cast<TQRImage*>(GControl);
    if (!I)
      return;   // frames and backgrounds go as shapes
    TGraphic* G = I->Picture()->Graphic();
    bool Drawn = false;
    if (auto* M = dynamic_cast<TMetafile*>(G))
      Drawn = !PageTexts(*M).empty();
    Got.push_back({I->Name(), I->Tag(), I->Width(), I->Height(), Drawn});
  }
};

} // namespace

TEST(RichTextInReport, ExportHandsTheTextOverAsNumberedPictures)
{
  std::vector<Integer> FirstWidths;
  for (const bool Hires : {false, true}) {
    TRichRig Rig;
    Rig.Rich->OwnRichEdit()->SetRtfText(NumberedParagraphs(150));
    Rig.Rich->SetAutoStretch(true);
    Rig.Rich->SetHiresExport(Hires);
    TPictureRecorder Filter;
    Rig.Report->Prepare();
    Rig.Report->ExportToFilter(&Filter);
    ASSERT_GE(Filter.Got.size(), 3u) << "one picture per page the text spans";
    FirstWidths.push_back(Filter.Got.front().Width);
    Integer Previous = -1;
    for (const auto& G : Filter.Got) {
      ASSERT_TRUE(G.Name.startsWith(QStringLiteral("Notes_"))) << G.Name.toStdString();
      const Integer Counter = G.Name.mid(6).toInt();
      EXPECT_GT(Counter, Previous) << "the counter counts up over all exports";
      Previous = Counter;
      // The export job draws at screen resolution: a picture tagged as
      // printer pixels would be shown at a sixth of its size.
      EXPECT_EQ(G.Tag, 0);
      EXPECT_GT(G.Width, 0);
      EXPECT_GT(G.Height, 0);
      EXPECT_TRUE(G.Drawn) << "the picture holds the text";
    }
  }
  EXPECT_EQ(FirstWidths[0], FirstWidths[1]) << "the picture keeps its size on paper";
}
