// ReportBench.cpp: a 10,000-row report (6 columns, two group levels with
// footers holding sums, a grand total) generated into stored pages, against
// a QTextDocument table of the same rows and totals laid out on pages of the
// same size and painted page by page into QPicture, in one run. Prints the
// medians and their ratio (report / QTextDocument).
//   build/bench/bench_report [rows]
#include "bench/BenchDialogs.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "tests/report/engine/MemoryRows.h"

#include "bench/BenchTiming.h"
#include "bench/SalesRows.h"
#include "bench/TextDocumentTable.h"

#include <QApplication>

#include <cstdio>
#include <map>

namespace {

// The report: title, page header, two groups (region, city) with footers
// holding the sum of Amount, a detail of six fields, a summary with the
// total and a page footer. Everything owned by Form.
TQRReport* BuildReport(TComponent* Form, TDataSet* Data)
{
  auto* Report = new TQRReport(Form);
  Report->SetDataSet(Data);
  Report->SetShowProgress(false);
  auto Put = [](auto* C, TQRCustomBand* Band, Extended Left, Extended Width) {
    return PlaceSalesControl(C, Band, Left, Width);
  };
  auto Label = [&](TQRCustomBand* Band, Extended Left, Extended Width, const String& Text) {
    Put(new TQRLabel(Form), Band, Left, Width)->SetCaption(Text);
  };
  auto Field = [&](TQRCustomBand* Band, Extended Left, Extended Width, const char* Name, const char* Mask = nullptr) {
    auto* F = Put(new TQRDBText(Form), Band, Left, Width);
    F->SetDataSet(Data);
    F->SetDataField(QString::fromLatin1(Name));
    if (Mask)
      F->SetMask(QString::fromLatin1(Mask));
  };
  auto Sum = [&](TQRCustomBand* Band, bool Reset) {
    auto* E = Put(new TQRExpr(Form), Band, 160, 30);
    E->SetExpression(QStringLiteral("SUM([Amount])"));
    E->SetMask(QStringLiteral("#0.00"));
    E->SetAlignment(taRightJustify);
    E->SetMaster(Report);
    E->SetResetAfterPrint(Reset);
  };
  auto Band = [&](TQRBandType Type) {
    TQRBand* B = Report->CreateBand(Type);
    B->Size()->SetHeight(5);
    return B;
  };
  Label(Band(rbTitle), 0, 190, QStringLiteral("Продажи по регионам и городам"));
  TQRCustomBand* Header = Band(rbPageHeader);
  const char* const Titles[] = {"Регион", "Город", "Код", "Наименование", "Кол-во", "Сумма"};
  const Extended Lefts[] = {0, 25, 50, 70, 140, 160}, Widths[] = {25, 25, 20, 70, 20, 30};
  for (int C = 0; C < 6; ++C)
    Label(Header, Lefts[C], Widths[C], String::fromUtf8(Titles[C]));
  auto Group = [&](const char* Expression, const char* FieldName) {
    auto* G = new TQRGroup(Form);
    G->SetParent(Report);
    G->Size()->SetHeight(5);
    G->SetExpression(QString::fromLatin1(Expression));
    Field(G, 0, 60, FieldName);
    TQRCustomBand* Footer = Band(rbGroupFooter);
    G->SetFooterBand(Footer);
    Label(Footer, 70, 60, QStringLiteral("Итого"));
    Sum(Footer, true);
  };
  Group("[Region]", "Region");
  Group("[City]", "City");
  TQRCustomBand* Detail = Band(rbDetail);
  const char* const Fields[] = {"Region", "City", "Code", "Name", "Qty", "Amount"};
  for (int C = 0; C < 6; ++C)
    Field(Detail, Lefts[C], Widths[C], Fields[C], C == 5 ? "#0.00" : nullptr);
  TQRCustomBand* Summary = Band(rbSummary);
  Label(Summary, 70, 60, QStringLiteral("Всего"));
  Sum(Summary, false);
  Label(Band(rbPageFooter), 0, 60, QStringLiteral("Отчёт о продажах"));
  return Report;
}

// The same rows and totals as a QTextDocument table on A4 pages with 10 mm
// margins (at 96 dpi), laid out, then each page painted into a QPicture.
int TextDocumentPages(const std::vector<std::vector<Variant>>& Rows)
{
  // The rows of the table (headers, details, footers) first, so that the
  // table is made at its full size and filled cell by cell in order.
  std::vector<QStringList> Table;
  Table.push_back({QStringLiteral("Регион"), QStringLiteral("Город"), QStringLiteral("Код"),
                   QStringLiteral("Наименование"), QStringLiteral("Кол-во"), QStringLiteral("Сумма")});
  auto Money = [](double V) { return QString::number(V, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); };
  double RegionSum = 0, CitySum = 0, Total = 0;
  String Region, City;
  auto Footer = [&](double& Sum) {
    Table.push_back({QString(), QString(), QString(), QStringLiteral("Итого"), QString(), Money(Sum)});
    Sum = 0;
  };
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    const auto& R = Rows[I];
    const String NewRegion = VarToStr(R[0]), NewCity = VarToStr(R[1]);
    if (I > 0 && NewCity != City)
      Footer(CitySum);
    if (I > 0 && NewRegion != Region)
      Footer(RegionSum);
    if (NewRegion != Region)
      Table.push_back({NewRegion});
    if (NewCity != City || NewRegion != Region)
      Table.push_back({NewCity});
    Region = NewRegion;
    City = NewCity;
    const double Amount = R[5].AsDouble();
    CitySum += Amount;
    RegionSum += Amount;
    Total += Amount;
    Table.push_back({NewRegion, NewCity, VarToStr(R[2]), VarToStr(R[3]), VarToStr(R[4]), Money(Amount)});
  }
  Footer(CitySum);
  Footer(RegionSum);
  Table.push_back({QString(), QString(), QString(), QStringLiteral("Всего"), QString(), Money(Total)});

  return TextDocumentTablePages(QStringLiteral("Продажи по регионам и городам"), Table, 6);
}

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  FailOnMessageBoxes();
  RegisterQRCtrlsClasses();
  const int Count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const auto Rows = MakeSalesRows(Count);
  auto Form = std::make_unique<TComponent>(nullptr);
  auto* Data = new TMemoryRows(Form.get(), QStringLiteral("Rows"), SalesColumns, Rows);
  Data->Open();
  TQRReport* Report = BuildReport(Form.get(), Data);

  Integer ReportPages = 0;
  int DocPages = 0;
  std::vector<double> Ours, Peer;
  for (int Run = 0; Run < 5; ++Run) {
    Ours.push_back(TimeOf([&] {
      Report->Prepare();
      ReportPages = Report->QRPrinter()->PageCount();
    }));
    Peer.push_back(TimeOf([&] { DocPages = TextDocumentPages(Rows); }));
  }
  const double O = Median(Ours), P = Median(Peer);
  std::printf("%d rows\nreport generated into pages: median %.1f ms (%d pages)\n"
              "QTextDocument laid out + painted into QPicture: median %.1f ms (%d pages)\nratio: %.2f\n",
              Count, O, int(ReportPages), P, DocPages, O / P);
  std::vector<double> Ratios;
  for (std::size_t I = 0; I < Ours.size(); ++I)
    Ratios.push_back(Ours[I] / Peer[I]);
  ReportMeasure("report into pages / QTextDocument into QPicture", O, P, "ms", Median(Ratios));
  return 0;
}
