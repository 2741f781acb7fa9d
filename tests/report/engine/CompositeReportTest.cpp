// CompositeReportTest.cpp: several reports run as one job with one page
// numbering, and the label-sheet report that starts on a partly used sheet.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"
#include "report/engine/qrpBaseCtrls.h"

#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/export/ReaderTools.h"

#include "tests/report/engine/MemoryRows.h"
#include "tests/report/engine/PageDump.h"

#include "platform/gui/DialogsCommon.h"
#include "platform/rtl/ScopeExit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<Variant>> CompositeRows(int Count)
{
  std::vector<std::vector<Variant>> Rows;
  for (int I = 1; I <= Count; ++I)
    Rows.push_back({Variant(String::number(I))});
  return Rows;
}

// One report on A4 with 10 mm margins: a title, a 10 mm detail per row and
// a page footer that shows the page number the report sees.
struct TPartReport {
  TQRReport* Report = nullptr;
  TMemoryRows* Data = nullptr;
  TQRCustomBand* Detail = nullptr;

  TPartReport(TComponent* Form, const char* Name, int Rows)
  {
    const String Tag = QString::fromLatin1(Name);
    Data = new TMemoryRows(Form, Tag + QStringLiteral("Rows"), {{"N"}}, CompositeRows(Rows));
    Data->Open();
    Report = new TQRReport(Form);
    Report->SetName(Tag);
    Report->SetDataSet(Data);
    Report->Page()->SetPaperSize(TQRPaperSize::A4);
    for (auto Set : {&TQRPage::SetTopMargin, &TQRPage::SetBottomMargin, &TQRPage::SetLeftMargin,
                     &TQRPage::SetRightMargin})
      (Report->Page()->*Set)(10);
    Band(rbTitle, [Tag] { return Tag; });
    Detail = Band(rbDetail, [this, Tag] { return Tag + ":" + Data->FieldByName(QStringLiteral("N"))->AsString(); });
    Band(rbPageFooter, [this, Tag] { return "PF" + Tag + "=" + String::number(Report->PageNumber()); });
  }
  TQRCustomBand* Band(TQRBandType Type, std::function<String()> Text)
  {
    TQRBand* B = Report->CreateBand(Type);
    B->Size()->SetHeight(10);
    auto* T = new TTextItem(Report->Owner(), std::move(Text));
    T->SetParent(B);
    T->Size()->SetLeft(0);
    T->Size()->SetTop(0);
    return B;
  }
};

struct TCompositeRig {
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TPartReport First;
  TPartReport Second;
  TQRCompositeReport* Composite = nullptr;
  int AddCalls = 0;

  TCompositeRig(int FirstRows, int SecondRows)
    : First(Form.get(), "A", FirstRows), Second(Form.get(), "B", SecondRows)
  {
    Composite = new TQRCompositeReport(Form.get());
    Composite->OnAddReports = [this](TObject*) {
      ++AddCalls;
      Composite->Reports().push_back(First.Report);
      Composite->Reports().push_back(Second.Report);
    };
  }
};

bool HasText(const std::vector<TPageText>& Page, const std::string& Text, int XMM, int YMM)
{
  for (const TPageText& T : Page)
    if (T.Text == Text && T.XMM == XMM && T.YMM == YMM)
      return true;
  return false;
}

}   // namespace

// Page numbers go on from report to report; the second report continues on
// the page where the first stopped unless it asks for a new page; only the
// last report ends the last page with its footer.
TEST(QRCompositeReport, OnePageNumberingAcrossReports)
{
  struct Case {
    const char* Name;
    int FirstRows, SecondRows;
    bool NewPage;
    const char* Pages;
    int PageCount;
    // Where the second report's title stands: page (from 0) and mm from the top.
    int TitlePage, TitleY;
  };
  const Case Cases[] = {
      {"same page", 2, 2, false, "A A:1 A:2 B B:1 B:2 PFB=1", 1, 0, 40},
      {"new page", 2, 2, true, "A A:1 A:2 PFB=1 | B B:1 B:2 PFB=2", 2, 1, 10},
      // 25 details fill page 1 (10 mm each between the title and the
      // footer); the second report goes on on page 2 and numbers it 2.
      {"after a page break", 30, 1, false,
       "A A:1 A:2 A:3 A:4 A:5 A:6 A:7 A:8 A:9 A:10 A:11 A:12 A:13 A:14 A:15 A:16 A:17 A:18 A:19 A:20 A:21 "
       "A:22 A:23 A:24 A:25 PFA=1 | A:26 A:27 A:28 A:29 A:30 B B:1 PFB=2",
       2, 1, 60},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCompositeRig R(C.FirstRows, C.SecondRows);
    R.Second.Report->SetStartNewPageInComposite(C.NewPage);
    R.Composite->Prepare();
    ASSERT_NE(R.Composite->QRPrinter(), nullptr);
    const auto Pages = DumpPages(*R.Composite->QRPrinter());
    EXPECT_EQ(PagesAsText(Pages), C.Pages);
    EXPECT_EQ(R.Composite->PageCount(), C.PageCount);
    EXPECT_EQ(R.Composite->QRPrinter()->Status(), mpFinished);
    ASSERT_GT(int(Pages.size()), C.TitlePage);
    EXPECT_TRUE(HasText(Pages[std::size_t(C.TitlePage)], "B", 10, C.TitleY));
    // The reports are no longer bound to the composite's job.
    EXPECT_EQ(R.First.Report->QRPrinter(), nullptr);
    EXPECT_EQ(R.Second.Report->QRPrinter(), nullptr);
  }
}

// The list is asked for afresh for every job, so it never holds a report
// twice; a report of the composite prints the composite.
TEST(QRCompositeReport, ReportsAskedForEachJob)
{
  TCompositeRig R(1, 1);
  R.Composite->Prepare();
  R.Composite->Prepare();
  EXPECT_EQ(R.AddCalls, 2);
  EXPECT_EQ(R.Composite->Reports().size(), 2u);
  EXPECT_EQ(R.First.Report->ParentComposite, R.Composite);
  R.First.Report->Print();
  EXPECT_EQ(R.AddCalls, 3);
}

// A report that fails ends the job: nothing stays open or marked running,
// and the next job runs cleanly.
TEST(QRCompositeReport, AFailingReportLeavesNoJobOpen)
{
  TCompositeRig R(2, 3);
  bool Fail = true;
  R.Second.Band(rbSummary, [&Fail]() -> String {
    if (Fail)
      throw EQRError(QStringLiteral("no data for the summary"));
    return QStringLiteral("S");
  });
  EXPECT_THROW(R.Composite->Prepare(), EQRError);
  EXPECT_FALSE(R.Composite->Generating());
  ASSERT_NE(R.Composite->QRPrinter(), nullptr);
  EXPECT_NE(R.Composite->QRPrinter()->Status(), mpBusy);
  EXPECT_TRUE(R.First.Report->Available());
  EXPECT_TRUE(R.Second.Report->Available());
  EXPECT_EQ(R.Second.Report->Tag(), 0);

  Fail = false;
  R.Composite->Prepare();
  ASSERT_NE(R.Composite->QRPrinter(), nullptr);
  EXPECT_EQ(PagesAsText(DumpPages(*R.Composite->QRPrinter())), "A A:1 A:2 B B:1 B:2 B:3 S PFB=1");
}

namespace {

// Notes the page calls an export run makes.
class TCompositeExportRecorder : public TQRExportFilter {
  VELMORA_CLASS(TCompositeExportRecorder)
public:
  using TQRExportFilter::TQRExportFilter;
  QStringList Calls;
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override
  {
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
    Calls << QStringLiteral("Start");
  }
  void NewPage() override { Calls << QStringLiteral("NewPage"); }
  void EndPage() override { Calls << QStringLiteral("EndPage"); }
  void Finish() override
  {
    Calls << QStringLiteral("Finish");
    TQRExportFilter::Finish();
  }
};

}   // namespace

// An export of the composite is one document: the filter starts once, sees
// every page of both reports and finishes once, after the last report.
TEST(QRCompositeReport, ExportIsOneDocument)
{
  TCompositeRig R(2, 2);
  R.Second.Report->SetStartNewPageInComposite(true);
  TCompositeExportRecorder Filter(QStringLiteral("/tmp/unused"));
  int Finished = 0;
  R.Composite->OnFinished = [&](TObject* Sender) { Finished += Sender == R.Composite; };
  R.Composite->ExportToFilter(&Filter);
  EXPECT_EQ(Filter.Calls, (QStringList{QStringLiteral("Start"), QStringLiteral("EndPage"), QStringLiteral("NewPage"),
                                       QStringLiteral("EndPage"), QStringLiteral("NewPage"), QStringLiteral("EndPage"),
                                       QStringLiteral("Finish")}));
  EXPECT_FALSE(Filter.Active());
  EXPECT_EQ(R.Composite->PageCount(), 2);
  EXPECT_EQ(Finished, 1);
  EXPECT_EQ(R.Composite->QRPrinter(), nullptr);
  for (TQRReport* Report : {R.First.Report, R.Second.Report}) {
    EXPECT_FALSE(Report->Exporting());
    EXPECT_EQ(Report->ExportFilter(), nullptr);
    EXPECT_TRUE(Report->FinalPass());
    EXPECT_EQ(Report->QRPrinter(), nullptr);
  }
}

// Print setup keeps what the user chose and tells the caller in Tag whether
// the dialog was accepted (0) or cancelled (1), for a report and for a
// composite report alike.
TEST(QRCompositeReport, PrinterSetupAnswersInTag)
{
  TCompositeRig R(1, 1);
  struct Target {
    const char* Name;
    TComponent* Object;
    std::function<void()> Setup;
    TQRPrinterSettings* Settings;
  };
  const Target Targets[] = {
      {"report", R.First.Report, [&] { R.First.Report->PrinterSetup(); }, R.First.Report->PrinterSettings()},
      {"composite", R.Composite, [&] { R.Composite->PrinterSetup(); }, R.Composite->PrinterSettings()},
  };
  for (const Target& T : Targets) {
    SCOPED_TRACE(T.Name);
    TPrintDialogHook Old = SetPrintDialogHook([](TPrintDialogData&) { return false; });
    ScopeExit Restore([&] { SetPrintDialogHook(Old); });
    T.Object->SetTag(7);
    T.Setup();
    EXPECT_EQ(T.Object->Tag(), 1);
    EXPECT_EQ(T.Settings->FirstPage, 0);

    SetPrintDialogHook([](TPrintDialogData& D) {
      D.PrintRange = prPageNums;
      D.FromPage = 2;
      D.ToPage = 3;
      D.Copies = 3;
      return true;
    });
    T.Setup();
    EXPECT_EQ(T.Object->Tag(), 0);
    EXPECT_EQ(T.Settings->FirstPage, 2);
    EXPECT_EQ(T.Settings->LastPage, 3);
    EXPECT_EQ(T.Settings->Copies, 3);
  }
}

// ---------------------------------------------------------------------------
// The preview of a composite report

namespace {

// Writes the texts it is handed, a page mark between pages, and how often
// it was started, into its file when it finishes.
class TTextListFilter : public TQRExportFilter {
  VELMORA_CLASS(TTextListFilter)
public:
  using TQRExportFilter::TQRExportFilter;
  String GetName() const override { return QStringLiteral("Text list"); }
  String GetFileExtension() const override { return QStringLiteral("LST"); }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override
  {
    TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
    ++Starts;
  }
  void NewPage() override { Lines << QStringLiteral("|"); }
  void TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String& Text) override { Lines << Text; }
  void Finish() override
  {
    TQRExportFilter::Finish();
    QFile F(Filename());
    if (F.open(QIODevice::WriteOnly))
      F.write((QStringLiteral("starts=%1 ").arg(Starts) + Lines.join(QLatin1Char(' '))).toUtf8());
  }
  QStringList Lines;
  Integer Starts = 0;
};


class QRCompositePreview : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    gui_test::GuiTest::SetUp();
    RegisterClassInfo<TTextListFilter, TQRExportFilter>("TTextListFilter");
    QRExportFilterLibrary().AddFilter(ExportFilterClass<TTextListFilter>());
  }
  void TearDown() override
  {
    QRExportFilterLibrary().RemoveFilter(ExportFilterClass<TTextListFilter>());
    PrintStoredPages = false;
    gui_test::GuiTest::TearDown();
  }
  // Runs Step on the composite's preview once its job has finished, then
  // closes the preview.
  void WithPreview(TCompositeRig& R, const std::function<void(TQRStandardPreview*)>& Step)
  {
    bool Ran = false;
    QTimer Looker;
    QObject::connect(&Looker, &QTimer::timeout, [&] {
      TQRPrinter* Job = R.Composite->QRPrinter();
      auto* F = Job ? dynamic_cast<TQRStandardPreview*>(Job->PreviewControl()) : nullptr;
      // The job ends a moment before the composite's run does; until then
      // the composite refuses to print or export again.
      if (!F || !F->Print->Enabled() || R.Composite->Generating() || Ran)
        return;
      Ran = true;
      Looker.stop();
      Step(F);
      F->Close();
    });
    Looker.start(20);
    R.Composite->Preview();
    EXPECT_TRUE(Ran) << "the preview showed the finished job";
  }
  QTemporaryDir Dir;
};

}   // namespace

// Saving from the preview exports the composite as a whole: both reports,
// one filter run, one page numbering; not the report that stands in for it.
TEST_F(QRCompositePreview, SaveExportsEveryReportThroughTheFilterLibrary)
{
  TCompositeRig R(2, 2);
  R.Second.Report->SetStartNewPageInComposite(true);
  // Labels and fields hand their texts to the filter.
  for (TPartReport* Part : {&R.First, &R.Second}) {
    auto* Name = new TQRLabel(R.Form.get());
    Name->SetParent(Part->Detail);
    Name->Size()->SetLeft(60);
    Name->SetCaption(Part->Report->Name().toLower());
    auto* N = new TQRDBText(R.Form.get());
    N->SetParent(Part->Detail);
    N->Size()->SetLeft(80);
    N->SetDataSet(Part->Data);
    N->SetDataField(QStringLiteral("N"));
  }
  const String Name = Dir.filePath(QStringLiteral("all.lst"));
  WithPreview(R, [&](TQRStandardPreview* F) { F->SaveAs(Name, 0); });
  QFile Saved(Name);
  ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(Saved.readAll()).toStdString(), "starts=1 | a 1 a 2 | b 1 b 2");
  for (TQRReport* Report : {R.First.Report, R.Second.Report})
    EXPECT_EQ(Report->ExportFilter(), nullptr);
}

// Print setup in the preview goes to the composite: its next print takes
// the chosen range across the pages of every report.
TEST_F(QRCompositePreview, PrintSetupReachesThePrintOfEveryReport)
{
  TCompositeRig R(30, 60);
  R.Composite->PrinterSettings()->UseStandardPrinter = true;
  const String Pdf = Dir.filePath(QStringLiteral("range.pdf"));
  Integer Pages = 0;
  WithPreview(R, [&](TQRStandardPreview* F) {
    Pages = R.Composite->QRPrinter()->PageCount();
    const auto Old = SetPrintDialogHook([](TPrintDialogData& D) {
      D.PrintRange = prPageNums;
      D.FromPage = 2;
      D.ToPage = 3;
      D.Copies = 1;
      return true;
    });
    // The buttons' own click: the window may not be laid out on screen yet.
    F->PrintSetup->Click();
    SetPrintDialogHook(Old);
    EXPECT_EQ(R.Composite->PrinterSettings()->FirstPage, 2);
    EXPECT_EQ(R.Composite->PrinterSettings()->LastPage, 3);
    Printer()->SetFileName(Pdf);
    F->Print->Click();
    Printer()->SetFileName(String());
  });
  ASSERT_GE(Pages, 4);
  const TReaderRun InfoRun = RunReader(QStringLiteral("pdfinfo"), {Pdf});
  const String Info = InfoRun.Out + InfoRun.Err + QStringLiteral(" exit %1").arg(InfoRun.Exit);
  EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << Info.toStdString();
  const String Text = RunReader(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")}).Out;
  // Page 2 holds the first report's end and the second's start; page 3 the
  // second report only.
  for (const char* Want : {"A:26", "A:30", "B:1", "PFB=2", "PFB=3"})
    EXPECT_TRUE(Text.contains(QString::fromLatin1(Want))) << Want << "\n" << Text.toStdString();
  for (const char* Not : {"A:25", "PFA=1", "PFB=4"})
    EXPECT_FALSE(Text.contains(QString::fromLatin1(Not) + QLatin1Char('\n'))) << Not;
}

// ---------------------------------------------------------------------------
// Label sheets

namespace {

// A sheet of 2 x 7 labels 39 mm high (A4, 10 mm margins, 10 mm between
// the columns), one label per row of data.
struct TLabelRig {
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TMemoryRows* Data = nullptr;
  TQRPReport* Report = nullptr;
  TQRCustomBand* Label = nullptr;

  explicit TLabelRig(int Rows)
  {
    Data = new TMemoryRows(Form.get(), QStringLiteral("Addresses"), {{"N"}}, CompositeRows(Rows));
    Data->Open();
    Report = new TQRPReport(Form.get());
    Report->SetName(QStringLiteral("Report"));
    Report->SetDataSet(Data);
    TQRPage& P = *Report->Page();
    P.SetPaperSize(TQRPaperSize::A4);
    for (auto Set : {&TQRPage::SetTopMargin, &TQRPage::SetBottomMargin, &TQRPage::SetLeftMargin,
                     &TQRPage::SetRightMargin, &TQRPage::SetColumnSpace})
      (P.*Set)(10);
    P.SetColumns(2);
    Label = Report->CreateBand(rbDetail);
    Label->SetName(QStringLiteral("LabelBand"));
    Label->Size()->SetHeight(39);
    auto* T = new TTextItem(Form.get(), [this] { return "L" + Data->FieldByName(QStringLiteral("N"))->AsString(); });
    T->SetParent(Label);
    T->Size()->SetLeft(0);
    T->Size()->SetTop(0);
  }

  // "text@x,y" of every item on the pages, in mm.
  std::vector<std::string> Placed()
  {
    std::vector<std::string> Out;
    for (const auto& Page : DumpPages(*Report->QRPrinter()))
      for (const TPageText& T : Page)
        Out.push_back(T.Text + "@" + std::to_string(T.XMM) + "," + std::to_string(T.YMM));
    return Out;
  }
};

}   // namespace

// Printing starts at the chosen place of the sheet: the places before it
// stay empty, down the first column and on into the next one.
TEST(QRPReport, StartsAtTheChosenLabel)
{
  struct Case {
    int FirstLabel;
    std::vector<std::string> Placed;
  };
  const Case Cases[] = {
      {1, {"L1@10,10", "L2@10,49", "L3@10,88", "L4@10,127", "L5@10,166", "L6@10,205", "L7@10,244", "L8@110,10",
           "L9@110,49", "L10@110,88"}},
      {5, {"L1@10,166", "L2@10,205", "L3@10,244", "L4@110,10", "L5@110,49", "L6@110,88", "L7@110,127",
           "L8@110,166", "L9@110,205", "L10@110,244"}},
      // Past a whole column: the first one stays empty.
      {9, {"L1@110,49", "L2@110,88", "L3@110,127", "L4@110,166", "L5@110,205", "L6@110,244", "L7@10,10",
           "L8@10,49", "L9@10,88", "L10@10,127"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.FirstLabel);
    TLabelRig R(10);
    R.Report->LabelSettings()->SetFirstLabel(C.FirstLabel);
    R.Report->Prepare();
    ASSERT_NE(R.Report->QRPrinter(), nullptr);
    EXPECT_EQ(R.Placed(), C.Placed);
    EXPECT_EQ(R.Report->DetailBand, R.Label);
  }
}

// The bands that leave places empty are there only for one output: after
// it the report is as the layout has it, and the next output starts anew.
TEST(QRPReport, SkipBandsLastOneOutput)
{
  TLabelRig R(3);
  R.Report->LabelSettings()->SetFirstLabel(3);
  const Integer Components = R.Form->ComponentCount();
  R.Report->OnPreview = [](TObject*) {};
  // Through the base: the label report wraps the report's own operation.
  TCustomQRReport* AsReport = R.Report;
  AsReport->Preview();
  ASSERT_NE(R.Report->QRPrinter(), nullptr);
  EXPECT_EQ(R.Placed(), (std::vector<std::string>{"L1@10,88", "L2@10,127", "L3@10,166"}));
  EXPECT_EQ(R.Form->ComponentCount(), Components);
  EXPECT_EQ(R.Report->DetailBand, nullptr);

  R.Report->LabelSettings()->SetFirstLabel(1);
  AsReport->Preview();
  EXPECT_EQ(R.Placed(), (std::vector<std::string>{"L1@10,10", "L2@10,49", "L3@10,88"}));
}

// Prepared automatically, the report knows its page count before any
// output, with its bands hidden on the design surface meanwhile.
TEST(QRPReport, PreparesItselfAndCountsPages)
{
  TLabelRig R(20);
  R.Report->SetPrepareAutomatically(true);
  R.Report->LabelSettings()->SetFirstLabel(4);
  bool HiddenWhileRunning = false;
  R.Report->OnStartPage = [&](TCustomQRReport* Sender) { HiddenWhileRunning = Sender->HideBands(); };
  EXPECT_TRUE(R.Report->PrepareReportPrint());
  EXPECT_TRUE(HiddenWhileRunning);
  // 3 empty places and 20 labels on sheets of 14.
  EXPECT_EQ(R.Report->TotalPageCount, 2);
  R.Report->DoneReportPrint();
  EXPECT_FALSE(R.Report->HideBands());
  EXPECT_EQ(R.Report->TotalPageCount, 0);
}
