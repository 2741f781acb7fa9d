// ReportLauncherTest.cpp: the launcher's five printed reports over a month
// of shift records: made on first use, previewed, and their text (read back
// from PDF) against the server's own sums for the period and product kind.
#include "app/reports/Unit16.h"
#include "app/reports/Unit17.h"
#include "app/reports/Unit18.h"
#include "app/reports/Unit20.h"
#include "app/reports/Unit21.h"
#include "app/reports/Unit25.h"
#include "tests/app/reports/ReportsTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace apptest;

namespace {

struct TLauncherCase {
  const char* Name;
  TButton* TForm18::*Button;
  std::function<TLayoutForm*()> Layout;   // the form variable, null until made
};

const TLauncherCase LauncherCases[] = {
  {"Отчет по рабочим", &TForm18::Button4, [] { return static_cast<TLayoutForm*>(Form16); }},
  {"Отчет по продукции", &TForm18::Button2, [] { return static_cast<TLayoutForm*>(Form17); }},
  {"Детальный отчет по рабочим", &TForm18::Button1, [] { return static_cast<TLayoutForm*>(Form20); }},
  {"Детальный отчет по продукции", &TForm18::Button3, [] { return static_cast<TLayoutForm*>(Form21); }},
  {"Детальный отчет по заявкам", &TForm18::Button7, [] { return static_cast<TLayoutForm*>(Form25); }},
};

// A period of January 2025 and a product kind (0 all, 1 finished, 2 blanks).
struct TSelection {
  int FromDay;
  int ToDay;
  int Kind;
  // The shift records the reports should count, as SQL over "s" and "o".
  std::string Where() const
  {
    std::string W = "s.data >= date '2025-01-" + std::to_string(FromDay) + "' and s.data <= date '2025-01-" +
                    std::to_string(ToDay) + "'";
    if (Kind > 0)
      W += " and o.id_state = " + std::to_string(Kind - 1);
    return W;
  }
  std::string Title(const char* Name) const
  {
    char Buf[128];
    std::snprintf(Buf, sizeof Buf, " за период с %02d.01.2025 по %02d.01.2025", FromDay, ToDay);
    return std::string(Name) + Buf;
  }
};

const char* const Shifts = " from accounts_dep.smena s join mnf_operation.operation o on o.id = s.o_id where ";

std::string Sum(const std::string& What, const TSelection& S, const std::string& More = "")
{
  return "select coalesce(sum(" + What + "), 0)" + Shifts + S.Where() + More;
}

class ReportLauncher : public ReportsTest {
protected:
  void Select(const TSelection& S)
  {
    Form18->DTPicker1->SetDate(EncodeDate(2025, 1, Word(S.FromDay)));
    Form18->DTPicker2->SetDate(EncodeDate(2025, 1, Word(S.ToDay)));
    Form18->RadioGroup1->SetItemIndex(S.Kind);
  }
  // The layout run as its button runs it, written as PDF instead of shown.
  TPdfText RunToPdf(TLayoutForm* Layout, const char* Name, const QString& File)
  {
    TADOQuery* Query = Layout->LayoutQuery();
    Query->Close();
    Form18->SelectPeriodAndKind(Query);
    Query->Open();
    Layout->QRLabel1->SetCaption(Form18->ReportTitle(Utf8(Name)));
    TPdfText Pdf = ExportPdf(Layout->Report1, File);
    Query->Close();
    return Pdf;
  }
};

#define EXPECT_IN(Text, Part) EXPECT_TRUE((Text).contains(Utf8(Part))) << "missing: " << (Part) << "\nin: " << Std(Text)

} // namespace

// Each button makes its layout on first use, prepares it over the chosen
// period and shows the preview; the query is closed once the preview is.
TEST_F(ReportLauncher, EachReportIsMadeOnFirstUseAndPreviewed)
{
  Select({1, 31, 0});
  for (const TLauncherCase& C : LauncherCases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Layout(), nullptr) << "made before it was asked for";
    Integer Pages = 0;
    QImage Window;
    QTimer Looker;
    QObject::connect(&Looker, &QTimer::timeout, [&] {
      TLayoutForm* L = C.Layout();
      TQRStandardPreview* F = ShownPreview();
      if (!L || !F || !F->Print->Enabled())
        return;
      Looker.stop();
      Pages = L->Report1->QRPrinter()->PageCount();
      Window = F->Widget()->grab().toImage();
      F->Close();
    });
    Looker.start(50);
    (Form18->*C.Button)->Click();
    Looker.stop();
    ASSERT_NE(C.Layout(), nullptr);
    EXPECT_GE(Pages, 1);
    ASSERT_FALSE(Window.isNull()) << "no preview was shown";
    EXPECT_FALSE(C.Layout()->LayoutQuery()->Active()) << "the query stays open after the preview";
    const TSelection Month{1, 31, 0};
    EXPECT_EQ(Std(C.Layout()->QRLabel1->Caption()), "   " + Month.Title(C.Name));
    Window.save(OutputPath(QStringLiteral("launcher-preview-%1.png").arg(&C - LauncherCases)));
  }
}

// The figures each report prints are the server's sums over the period's
// shift records of the chosen kind, the last day of the period included.
TEST_F(ReportLauncher, ReportTextsMatchTheShiftLog)
{
  const TSelection Selections[] = {{1, 31, 0}, {10, 20, 0}, {1, 31, 2}, {5, 31, 1}};
  for (const TSelection& S : Selections) {
    SCOPED_TRACE(S.Title("") + " kind " + std::to_string(S.Kind));
    Select(S);
    const std::string Summa = Money(Sum("(s.kol_vo - s.brak) * s.cena", S));
    const std::string Tag = std::to_string(S.FromDay) + "-" + std::to_string(S.ToDay) + "-" + std::to_string(S.Kind);

    // By workers: each worker's total.
    TPdfText P = RunToPdf(CreateOnFirstUse(Form16), "Отчет по рабочим", QString::fromStdString("workers-" + Tag + ".pdf"));
    EXPECT_IN(P.Text, S.Title("Отчет по рабочим"));
    for (int W : {201, 202, 203})
      EXPECT_IN(P.Text, "Итого: " + Money(Sum("(s.kol_vo - s.brak) * s.cena", S, " and s.w_id = " + std::to_string(W))));
    EXPECT_GE(P.Pages, 1);

    // By products: the summary of quantities and amounts.
    P = RunToPdf(CreateOnFirstUse(Form17), "Отчет по продукции", QString::fromStdString("products-" + Tag + ".pdf"));
    EXPECT_IN(P.Text, "Итого: ");
    EXPECT_IN(P.Text, Amount(Sum("s.kol_vo - s.brak", S)) + " " + Summa);

    // Detailed by workers: the bonus, and amount plus bonus at the end.
    const std::string Prize = Money(Sum("s.prize * (s.kol_vo - s.brak) * s.cena / 100", S));
    const std::string All = Money(Sum("(s.kol_vo - s.brak) * s.cena * (1 + s.prize / 100)", S));
    P = RunToPdf(CreateOnFirstUse(Form20), "Детальный отчет по рабочим", QString::fromStdString("wdetail-" + Tag + ".pdf"));
    EXPECT_IN(P.Text, "Итог: " + Amount(Sum("s.kol_vo", S)) + " " + Scalar(Sum("s.brak", S)) + " " + Summa + " " + Prize);
    EXPECT_IN(P.Text, "С премией: " + All);

    // Detailed by products: per kind of item, then the whole.
    P = RunToPdf(CreateOnFirstUse(Form21), "Детальный отчет по продукции", QString::fromStdString("idetail-" + Tag + ".pdf"));
    EXPECT_IN(P.Text, "Итог: " + Amount(Sum("s.kol_vo", S)) + " " + Scalar(Sum("s.brak", S)) + " " + Summa);

    // Detailed by requests: each request's number and total.
    P = RunToPdf(CreateOnFirstUse(Form25), "Детальный отчет по заявкам", QString::fromStdString("requests-" + Tag + ".pdf"));
    EXPECT_IN(P.Text, "Итог: " + Amount(Sum("s.kol_vo", S)) + " " + Scalar(Sum("s.brak", S)) + " " + Summa);
    for (int Doc : {71, 72}) {
      const std::string DocSum = Money(Sum("(s.kol_vo - s.brak) * s.cena", S, " and s.id_doc = " + std::to_string(Doc)));
      if (DocSum != "0,00") {
        EXPECT_IN(P.Text, "Заявка № " + std::to_string(Doc));
      }
    }

    if (S.Kind == 2) {
      // Blanks only: the finished products' items and operations are gone.
      EXPECT_FALSE(P.Text.contains(QStringLiteral("СТ-200")));
      EXPECT_FALSE(P.Text.contains(QStringLiteral("Сварка")));
    }
  }
}

// A page of each report drawn by poppler, kept for a look.
TEST_F(ReportLauncher, PagesRenderedForALook)
{
  Select({1, 31, 0});
  int N = 0;
  for (TLayoutForm* L : std::initializer_list<TLayoutForm*>{CreateOnFirstUse(Form16), CreateOnFirstUse(Form17),
                                                            CreateOnFirstUse(Form20), CreateOnFirstUse(Form21),
                                                            CreateOnFirstUse(Form25)}) {
    const TPdfText P = RunToPdf(L, LauncherCases[N].Name, QStringLiteral("look-%1.pdf").arg(N));
    const QImage Page(RenderPdfPage(P.File, 1, QStringLiteral("look-%1.png").arg(N), 70));
    ASSERT_FALSE(Page.isNull());
    int Ink = 0;
    for (int Y = 0; Y < Page.height(); Y += 2)
      for (int X = 0; X < Page.width(); X += 2)
        Ink += qGray(Page.pixel(X, Y)) < 128;
    EXPECT_GT(Ink, 500) << LauncherCases[N].Name;
    ++N;
  }
}
