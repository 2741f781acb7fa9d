// BandHeightsTest.cpp: a report whose bands set their heights as they print
// gives the same pages on every run (preview, preview again, PDF, print), and
// its bands stand where the design put them after each run.
#include "tests/report/export/ExportReportRig.h"
#include "tests/report/export/ReaderTools.h"

#include "report/export/QRPDFFilt.h"

#include "platform/gui/Metafile.h"
#include "platform/gui/Printers.h"
#include "platform/rtl/ScopeExit.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace {

// A text of a page and the top of its line, in millimetres.
struct TItem {
  String Text;
  double Y = 0;
};
using TPages = std::vector<std::vector<TItem>>;

TPages StoredItems(TQRPrinter& Job)
{
  TPages Pages;
  for (Integer I = 1; I <= Job.PageCount(); ++I) {
    std::vector<TItem> Items;
    if (std::unique_ptr<TMetafile> Page = Job.GetPage(I))
      Page->Enumerate([&](const TEnhMetaRecord& Record) {
        TEmrText T;
        if (Record.iType == EMR_EXTTEXTOUTW && DecodeExtTextOut(Record, T) && !T.Text.trimmed().isEmpty())
          Items.push_back({T.Text.trimmed(), T.Reference.Y * 25.4 / 96});
        return true;
      });
    Pages.push_back(std::move(Items));
  }
  return Pages;
}

// The words of a PDF file as poppler reads them, with the top of their boxes.
TPages PdfItems(const String& File)
{
  const TReaderRun Run = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), File, QStringLiteral("-")});
  EXPECT_EQ(Run.Exit, 0) << Run.Err.toStdString();
  TPages Pages;
  static const QRegularExpression Tag(
    QStringLiteral("<page |<word xMin=\"[-0-9.]+\" yMin=\"([-0-9.]+)\"[^>]*>([^<]*)</word>"));
  for (auto It = Tag.globalMatch(Run.Out); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    if (M.captured(0).startsWith(QStringLiteral("<page")))
      Pages.emplace_back();
    else if (!Pages.empty())
      Pages.back().push_back({M.captured(2), M.captured(1).toDouble() * 25.4 / 72});
  }
  return Pages;
}

// Both give the same texts on the same pages, each moved by one distance
// (Tolerance mm at most apart): the same bands at the same places.
void ExpectSamePages(const TPages& A, const TPages& B, double Tolerance, const char* What)
{
  SCOPED_TRACE(What);
  ASSERT_EQ(A.size(), B.size());
  double Low = 1e9, High = -1e9;
  for (std::size_t P = 0; P < A.size(); ++P) {
    QStringList TextsA, TextsB;
    for (const TItem& I : A[P])
      TextsA << I.Text;
    for (const TItem& I : B[P])
      TextsB << I.Text;
    ASSERT_EQ(TextsA.join(' ').toStdString(), TextsB.join(' ').toStdString()) << "page " << P + 1;
    for (std::size_t I = 0; I < A[P].size(); ++I) {
      Low = std::min(Low, B[P][I].Y - A[P][I].Y);
      High = std::max(High, B[P][I].Y - A[P][I].Y);
    }
  }
  EXPECT_LE(High - Low, Tolerance);
}

// Where a band stands at design time.
struct TPlace {
  String Name;
  Integer Top, Height, Width;
  bool operator==(const TPlace&) const = default;
};

std::vector<TPlace> Places(TCustomQRReport& Report)
{
  std::vector<TPlace> Result;
  for (TQRCustomBand* B : Report.BandList())
    Result.push_back({B->Name(), B->Top(), B->Height(), B->Width()});
  return Result;
}

std::ostream& operator<<(std::ostream& Out, const TPlace& P)
{
  return Out << P.Name.toStdString() << " " << P.Top << "+" << P.Height << " w" << P.Width;
}

// Every kind of band, each 5 mm high by design, each giving itself another
// height (as a control, or through its size) and its label in BeforePrint.
struct THeightsRig : TExportReportRig {
  THeightsRig() : TExportReportRig(QStringLiteral("select n, (n - 1) / 7 as g from generate_series(1, 40) n order by n"))
  {
    TQRPage& P = *Report->Page();
    P.SetUnits(TQRUnit::MM);
    P.SetPaperSize(TQRPaperSize::A4);
    P.SetTopMargin(10);
    P.SetBottomMargin(10);
    P.SetLeftMargin(10);
    P.SetRightMargin(10);
    Add(Report->CreateBand(rbPageHeader), "PH", [](int K) { return 6 + 3 * (K % 2); }, true);
    Add(Report->CreateBand(rbTitle), "TI", [](int) { return 12; }, false);
    Add(Report->CreateBand(rbColumnHeader), "CH", [](int K) { return 7 + 2 * (K % 2); }, true);
    auto* Group = new TQRGroup(Form.get());
    Group->SetName(QStringLiteral("GroupG"));
    Group->SetParent(Report);
    Group->SetExpression(QStringLiteral("[g]"));
    Add(Group, "GH", [](int K) { return 7 + 3 * (K % 3); }, false);
    Detail = Report->CreateBand(rbDetail);
    Add(Detail, "DE", [](int K) { return 9 + 4 * (K % 4); }, true);
    Detail->SetHasChild(true);
    Add(Detail->ChildBand(), "CB", [](int K) { return 5 + 3 * (K % 2); }, false);
    TQRBand* GroupFooter = Report->CreateBand(rbGroupFooter);
    Group->SetFooterBand(GroupFooter);
    Add(GroupFooter, "GF", [](int K) { return 6 + 2 * (K % 3); }, true);
    Add(Report->CreateBand(rbSummary), "SU", [](int) { return 15; }, false);
    Footer = Report->CreateBand(rbPageFooter);
    // Taller than its design on every page, the tallest on odd pages.
    Add(Footer, "PF", [](int K) { return 12 + 4 * (K % 2); }, true);
    Footer->AfterPrint = [this](TQRCustomBand*, bool Printed) {
      if (Printed)
        FooterBottoms.push_back(Report->CurrentY());
    };
    Report->BeforePrint = [this](TCustomQRReport*, bool&) {
      Counts.clear();
      ++Calls["report"];
    };
  }

  void Add(TQRCustomBand* Band, const char* Kind, std::function<int(int)> HeightMM, bool AsControl)
  {
    Band->Size()->SetUnits(TQRUnit::MM);
    Band->Size()->SetHeight(5);
    auto* Label = Put<TQRLabel>(Band, 2, 40);
    Label->SetCaption(QString::fromLatin1(Kind));
    const String Name = QString::fromLatin1(Kind);
    Band->BeforePrint = [=, this](TQRCustomBand* Sender, bool&) {
      ++Calls[Name.toStdString()];
      const int K = ++Counts[Name];
      Label->SetCaption(Name + QLatin1Char('#') + QString::number(K));
      const Integer Pixels = Integer(std::lround(HeightMM(K) * 96 / 25.4));
      if (AsControl) {
        Sender->SetHeight(Pixels);
      } else {
        Sender->Size()->SetPixels();
        Sender->Size()->SetHeight(Pixels);
        Sender->Size()->RestoreUnits();
      }
      // The bands below moved with it, as they do at design time.
      const auto& List = Report->BandList();
      for (std::size_t I = 1; I < List.size(); ++I)
        if (List[I]->Top() != List[I - 1]->Top() + List[I - 1]->Height())
          ++Overlaps;
    };
  }

  TQRBand* Detail = nullptr;
  TQRBand* Footer = nullptr;
  std::map<String, int> Counts;   // calls in this run, for the labels
  std::map<std::string, int> Calls;   // calls since the test last looked, whatever the report does
  int Overlaps = 0;   // bands found not stacked after a height was given
  std::vector<Integer> FooterBottoms;   // in tenths of a millimetre
};

// How many times each band printed on the pages: each shows its kind and number.
std::map<std::string, int> PrintedBands(const TPages& Pages)
{
  std::map<std::string, int> Result;
  for (const auto& Page : Pages)
    for (const TItem& I : Page)
      if (const auto Mark = I.Text.indexOf(QLatin1Char('#')); Mark > 0)
        ++Result[I.Text.left(Mark).toStdString()];
  return Result;
}

} // namespace

// The saved or printed report is the one the user checked in the preview:
// a height given in BeforePrint holds for its own run only, the page footer
// stays on the sheet, and each run leaves the bands at their designed places.
TEST(BandHeights, EveryRunGivesThePagesOfThePreview)
{
  THeightsRig Rig;
  const std::vector<TPlace> Designed = Places(*Rig.Report);
  ASSERT_EQ(Designed.size(), 9u);
  const Integer SheetEnd = 2970 - 100;
  auto AfterRun = [&](const char* What, const TPages& Pages) {
    SCOPED_TRACE(What);
    EXPECT_EQ(Places(*Rig.Report), Designed);
    EXPECT_EQ(Rig.Overlaps, 0);
    EXPECT_EQ(Rig.FooterBottoms.size(), Pages.size());
    for (Integer Bottom : Rig.FooterBottoms)
      EXPECT_LE(Bottom, SheetEnd) << "the page footer ends past the bottom margin";
    Rig.FooterBottoms.clear();
    // A handler counting across the run sees one BeforePrint for each band
    // printed, and one of the report.
    std::map<std::string, int> Expected = PrintedBands(Pages);
    Expected["report"] = 1;
    EXPECT_EQ(Rig.Calls, Expected);
    Rig.Calls.clear();
  };

  Rig.Report->Prepare();
  const TPages Preview = StoredItems(*Rig.Report->QRPrinter());
  AfterRun("preview", Preview);
  ASSERT_GE(Preview.size(), 3u);
  EXPECT_EQ(Preview.back().back().Text, QStringLiteral("PF#") + QString::number(Preview.size()));

  Rig.Report->Prepare();
  const TPages Again = StoredItems(*Rig.Report->QRPrinter());
  AfterRun("second preview", Again);
  ExpectSamePages(Preview, Again, 0, "second preview");

  const String Pdf = Rig.Dir.filePath(QStringLiteral("export.pdf"));
  {
    TQRPDFDocumentFilter Filter(Pdf);
    Filter.SetSuppressDateTime(true);
    Rig.Report->ExportToFilter(&Filter);
  }
  const TPages Exported = PdfItems(Pdf);
  AfterRun("export", Exported);
  ExpectSamePages(Preview, Exported, 0.6, "export");

  const String Printed = Rig.Dir.filePath(QStringLiteral("print.pdf"));
  Printer()->SetFileName(Printed);
  const ScopeExit NoFile([] { Printer()->SetFileName(String()); });
  Rig.Report->PrinterSettings()->UseStandardPrinter = true;
  Rig.Report->Print();
  const TPages PrintedPages = PdfItems(Printed);
  AfterRun("print", PrintedPages);
  ExpectSamePages(Preview, PrintedPages, 0.6, "print");
  ExpectSamePages(Exported, PrintedPages, 0.6, "print against export");
}

// The room kept for the page footer on the next page is the height its
// BeforePrint gave it, in the run's units, however the handler gave it.
TEST(BandHeights, ThePageFootersRoomIsTheHeightItWasGiven)
{
  using TGive = std::function<void(TQRCustomBand*, Integer Pixels)>;
  const std::vector<std::pair<const char*, TGive>> Ways = {
    {"as a control, in pixels", [](TQRCustomBand* B, Integer Pixels) { B->SetHeight(Pixels); }},
    {"through its size, in pixels",
     [](TQRCustomBand* B, Integer Pixels) {
       B->Size()->SetPixels();
       B->Size()->SetHeight(Pixels);
       B->Size()->RestoreUnits();
     }},
    {"through its size, in the run's units",
     [](TQRCustomBand* B, Integer Pixels) { B->Size()->SetHeight(Pixels * 254.0 / 96); }},
  };
  for (const auto& [What, Give] : Ways) {
    SCOPED_TRACE(What);
    TExportReportRig Rig(QStringLiteral("select n from generate_series(1, 60) n order by n"));
    TQRPage& P = *Rig.Report->Page();
    P.SetUnits(TQRUnit::MM);
    P.SetPaperSize(TQRPaperSize::A4);
    P.SetTopMargin(10);
    P.SetBottomMargin(10);
    Rig.Detail = Rig.Report->CreateBand(rbDetail);
    Rig.Detail->Size()->SetUnits(TQRUnit::MM);
    Rig.Detail->Size()->SetHeight(10);
    Rig.Field(2, 40, "n");
    TQRBand* Footer = Rig.Report->CreateBand(rbPageFooter);
    Footer->Size()->SetUnits(TQRUnit::MM);
    Footer->Size()->SetHeight(5);
    // 16 mm on page 1, 24 mm on page 2.
    Footer->BeforePrint = [&](TQRCustomBand* Sender, bool&) {
      Give(Sender, Rig.Report->PageNumber() == 1 ? 60 : 91);
    };
    std::vector<Extended> Given;   // the footer's height on each page, in tenths of a millimetre
    Footer->AfterPrint = [&](TQRCustomBand* Sender, bool) { Given.push_back(Sender->Size()->NativeHeight()); };
    std::vector<Integer> Rooms;   // the room kept on each page from page 2 on
    Rig.Report->OnStartPage = [&](TCustomQRReport* R) {
      if (R->PageNumber() >= 2)
        Rooms.push_back(R->QRPrinter()->PaperLengthValue() - 100 - R->CurrentY() - R->AvailableSpace());
    };
    Rig.Report->Prepare();
    ASSERT_GE(Given.size(), 3u);
    ASSERT_EQ(Rooms.size(), Given.size() - 1);
    for (std::size_t I = 0; I < Rooms.size(); ++I)
      EXPECT_NEAR(Rooms[I], Given[I], 1) << "page " << I + 2;
  }
}
