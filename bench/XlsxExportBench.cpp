// XlsxExportBench.cpp: a 200-page report exported to XLSX against
// libxlsxwriter writing the same cells with the same formats, in one run.
// The report (title, page header, two groups with sums in their footers, a
// detail of six fields, four of them numbers, dates or money) is run once
// to learn its text items; then, in turns:
//   BM_XlsxFilter      those items handed to the filter and the workbook written
//   BM_Libxlsxwriter   the same cells, fonts, fills, alignments and number
//                      formats written by libxlsxwriter
//   BM_XlsxWholeRun    the whole export: the report generated again with the
//                      filter attached (no peer: the layout is not in the peer)
// and prints the ratio of medians of the first pair.
//   build-bench/bench/bench_xlsx_export [rows]   (scripts/setup.sh --extra)
// With its page headers and group rows the report takes about 1.07 sheet
// rows per row: 975,000 rows (1,044,697 sheet rows) is near the most a
// sheet holds; past it the filter refuses to write.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRNewXLSXFilt.h"

#include "bench/QtBenchMain.h"
#include "bench/SalesRows.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

namespace {

// The sales rows with a day of 2024 each.
std::vector<std::vector<Variant>> MakeRows(int Count)
{
  std::vector<std::vector<Variant>> Rows = MakeSalesRows(Count);
  for (int I = 0; I < Count; ++I)
    Rows[std::size_t(I)].push_back(Variant(QStringLiteral("%1.%2.2024")
                                             .arg(1 + I % 28, 2, 10, QLatin1Char('0'))
                                             .arg(1 + I % 12, 2, 10, QLatin1Char('0'))));
  return Rows;
}

std::vector<TMemoryRows::TColumn> Columns()
{
  std::vector<TMemoryRows::TColumn> C = SalesColumns;
  C.push_back({"Day"});
  return C;
}

TQRReport* BuildReport(TComponent* Form, TDataSet* Data)
{
  auto* Report = new TQRReport(Form);
  Report->SetDataSet(Data);
  Report->SetShowProgress(false);
  auto Put = [](auto* C, TQRCustomBand* Band, Extended Left, Extended Width, Integer Column) {
    PlaceSalesControl(C, Band, Left, Width)->SetXLColumn(Column);
    return C;
  };
  auto Label = [&](TQRCustomBand* Band, Extended Left, Extended Width, Integer Column, const String& Text) {
    TQRLabel* L = Put(new TQRLabel(Form), Band, Left, Width, Column);
    L->SetCaption(Text);
    return L;
  };
  auto Field = [&](TQRCustomBand* Band, Extended Left, Extended Width, Integer Column, const char* Name,
                   TExportType As = exptText, TXLNumFormat Format = nfGeneral, const char* Mask = nullptr) {
    auto* F = Put(new TQRDBText(Form), Band, Left, Width, Column);
    F->SetDataSet(Data);
    F->SetDataField(QString::fromLatin1(Name));
    F->SetExportAs(As);
    F->SetXLNumFormat(Format);
    if (Mask)
      F->SetMask(QString::fromLatin1(Mask));
    return F;
  };
  auto Sum = [&](TQRCustomBand* Band, bool Reset) {
    auto* E = Put(new TQRExpr(Form), Band, 150, 25, 6);
    E->SetExpression(QStringLiteral("SUM([Amount])"));
    E->SetMask(QStringLiteral("#,##0.00"));
    E->SetAlignment(taRightJustify);
    E->SetMaster(Report);
    E->SetResetAfterPrint(Reset);
    E->SetExportAs(exptNumeric);
    E->SetXLNumFormat(nfCurrencyDec);
    E->Font()->SetStyle(TFontStyles{fsBold});
  };
  auto Band = [&](TQRBandType Type) {
    TQRBand* B = Report->CreateBand(Type);
    B->Size()->SetHeight(5);
    return B;
  };
  TQRLabel* Title = Label(Band(rbTitle), 0, 190, 1, QStringLiteral("Продажи по регионам и городам"));
  Title->Font()->SetSize(12);
  Title->Font()->SetStyle(TFontStyles{fsBold});
  TQRCustomBand* Header = Band(rbPageHeader);
  const char* const Titles[] = {"Регион", "Город", "Код", "Наименование", "Кол-во", "Сумма", "Дата"};
  const Extended Lefts[] = {0, 20, 40, 58, 120, 135, 175}, Widths[] = {20, 20, 18, 62, 15, 40, 15};
  for (int C = 0; C < 7; ++C) {
    TQRLabel* L = Label(Header, Lefts[C], Widths[C], C + 1, String::fromUtf8(Titles[C]));
    L->SetColor(clSilver);
    L->SetTransparent(false);
    L->SetAlignment(taCenter);
  }
  auto Group = [&](const char* Expression, const char* FieldName) {
    auto* G = new TQRGroup(Form);
    G->SetParent(Report);
    G->Size()->SetHeight(5);
    G->SetExpression(QString::fromLatin1(Expression));
    Field(G, 0, 60, 1, FieldName)->Font()->SetStyle(TFontStyles{fsItalic});
    TQRCustomBand* Footer = Band(rbGroupFooter);
    G->SetFooterBand(Footer);
    Label(Footer, 58, 60, 4, QStringLiteral("Итого"));
    Sum(Footer, true);
  };
  Group("[Region]", "Region");
  Group("[City]", "City");
  TQRCustomBand* Detail = Band(rbDetail);
  Field(Detail, Lefts[0], Widths[0], 1, "Region");
  Field(Detail, Lefts[1], Widths[1], 2, "City");
  Field(Detail, Lefts[2], Widths[2], 3, "Code");
  Field(Detail, Lefts[3], Widths[3], 4, "Name");
  Field(Detail, Lefts[4], Widths[4], 5, "Qty", exptNumeric, nfInteger)->SetAlignment(taRightJustify);
  Field(Detail, Lefts[5], Widths[5], 6, "Amount", exptNumeric, nfDec2, "#,##0.00")->SetAlignment(taRightJustify);
  Field(Detail, Lefts[6], Widths[6], 7, "Day", exptNumeric, nfDate1);
  TQRCustomBand* Summary = Band(rbSummary);
  Label(Summary, 58, 60, 4, QStringLiteral("Всего"));
  Sum(Summary, false);
  return Report;
}

// Keeps every text record of a run (with a copy of its font) and the page
// breaks, to hand them to another filter later.
class TRecordingXlsxFilter : public TQRXLSXDocumentFilter {
public:
  using TQRXLSXDocumentFilter::TQRXLSXDocumentFilter;
  struct TCall {
    bool NewPage = false;
    TExportInfoRec Rec;
  };
  std::vector<TCall> Calls;
  std::vector<std::unique_ptr<TFont>> Fonts;
  Integer Pages = 0;

  void NewPage() override
  {
    TQRXLSXDocumentFilter::NewPage();
    Calls.push_back({true, {}});
    ++Pages;
  }
  void TextOutRec(const TExportInfoRec& ExportInfo) override
  {
    TQRXLSXDocumentFilter::TextOutRec(ExportInfo);
    TCall C{false, ExportInfo};
    Fonts.push_back(std::make_unique<TFont>());
    Fonts.back()->Assign(ExportInfo.Font);
    C.Rec.Font = Fonts.back().get();
    Calls.push_back(std::move(C));
  }
};

// One cell as the peer writes it.
struct TPeerCell {
  lxw_row_t Row;
  lxw_col_t Col;
  std::string Text;
  bool Number;
  double Value;
  lxw_format* Format;
};

struct TPeerStyle {
  std::string FontName;
  Integer Size;
  bool Bold, Italic;
  TColor FontColor, Fill;
  TAlignment Align;
  TXLNumFormat NumFormat;
  bool operator<(const TPeerStyle& O) const
  {
    return std::tie(FontName, Size, Bold, Italic, FontColor, Fill, Align, NumFormat) <
           std::tie(O.FontName, O.Size, O.Bold, O.Italic, O.FontColor, O.Fill, O.Align, O.NumFormat);
  }
};

// The number formats the filter writes, as the peer's built-in indexes or codes.
void SetPeerNumFormat(lxw_format* F, TXLNumFormat N)
{
  static const int Builtin[] = {0, 1, 2, 3, 4, -1, -1, -1, -1, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
  static const char* const Codes[] = {"#,##0\\ \"\u20BD\";\\-#,##0\\ \"\u20BD\"",
                                      "#,##0\\ \"\u20BD\";[Red]\\-#,##0\\ \"\u20BD\"",
                                      "#,##0.00\\ \"\u20BD\";\\-#,##0.00\\ \"\u20BD\"",
                                      "#,##0.00\\ \"\u20BD\";[Red]\\-#,##0.00\\ \"\u20BD\""};
  if (Builtin[N] > 0)
    format_set_num_format_index(F, uint8_t(Builtin[N]));
  else if (Builtin[N] < 0)
    format_set_num_format(F, Codes[N - nfCurrency]);
}

// The peer's workbook: the cells the filter placed, each in a format with the
// same font, fill, alignment and number format.
void WritePeer(const std::vector<XLXSTextItem>& Items, const char* Path)
{
  lxw_workbook* Book = workbook_new(Path);
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, "Untitled Sheet");
  std::map<TPeerStyle, lxw_format*> Formats;
  for (const XLXSTextItem& It : Items) {
    const TPeerStyle Key{It.fontname.toStdString(), It.fontsize, It.fontbold, It.fontitalic, It.fontcolor, It.fillcolor,
                         It.alignment, It.cellFormat};
    lxw_format*& F = Formats[Key];
    if (!F) {
      F = workbook_add_format(Book);
      format_set_font_name(F, Key.FontName.c_str());
      format_set_font_size(F, Key.Size);
      if (Key.Bold)
        format_set_bold(F);
      if (Key.Italic)
        format_set_italic(F);
      const TColor C = Key.FontColor;
      format_set_font_color(F, lxw_color_t(((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF)));
      if (Key.Fill != clWhite) {
        const TColor B = Key.Fill;
        format_set_pattern(F, LXW_PATTERN_SOLID);
        format_set_bg_color(F, lxw_color_t(((B & 0xFF) << 16) | (B & 0xFF00) | ((B >> 16) & 0xFF)));
      }
      format_set_align(F, Key.Align == taLeftJustify    ? LXW_ALIGN_LEFT
                          : Key.Align == taRightJustify ? LXW_ALIGN_RIGHT
                                                        : LXW_ALIGN_CENTER);
      format_set_align(F, LXW_ALIGN_VERTICAL_CENTER);
      SetPeerNumFormat(F, Key.NumFormat);
    }
    const lxw_row_t Row = lxw_row_t(It.row - 1);
    const lxw_col_t Col = lxw_col_t(It.col);
    if (It.kind == XLXSTextItem::vkNumber)
      worksheet_write_number(Sheet, Row, Col, It.value, F);
    else
      worksheet_write_string(Sheet, Row, Col, It.text.toUtf8().constData(), F);
  }
  if (workbook_close(Book) != LXW_NO_ERROR)
    std::fprintf(stderr, "libxlsxwriter could not write %s\n", Path);
}

QString OutDir() { return QDir::temp().filePath(QStringLiteral("velmora-xlsx-bench")); }

struct TBenchState {
  std::unique_ptr<TComponent> Form;
  TQRReport* Report = nullptr;
  std::unique_ptr<TRecordingXlsxFilter> Recorded;
  std::vector<XLXSTextItem> Cells;
};
TBenchState* State = nullptr;

void Prepare(int Rows)
{
  State = new TBenchState;
  RegisterQRCtrlsClasses();
  RegisterQRNewXLSXFilt();
  QDir().mkpath(OutDir());
  State->Form = std::make_unique<TComponent>(nullptr);
  auto* Data = new TMemoryRows(State->Form.get(), QStringLiteral("Rows"), Columns(), MakeRows(Rows));
  Data->Open();
  State->Report = BuildReport(State->Form.get(), Data);
  State->Recorded = std::make_unique<TRecordingXlsxFilter>(QDir(OutDir()).filePath(QStringLiteral("recorded.xlsx")));
  State->Report->ExportToFilter(State->Recorded.get());
  State->Cells = State->Recorded->Items();
  std::printf("report: %d pages, %zu cells, %lld bytes as XLSX\n", State->Recorded->Pages, State->Cells.size(),
              static_cast<long long>(QFileInfo(QDir(OutDir()).filePath(QStringLiteral("recorded.xlsx"))).size()));
}

void BM_XlsxFilter(benchmark::State& S)
{
  const QString Path = QDir(OutDir()).filePath(QStringLiteral("ours.xlsx"));
  for (auto _ : S) {
    TQRXLSXDocumentFilter Filter(Path);
    Filter.Start(2100, 2970, nullptr);
    for (const TRecordingXlsxFilter::TCall& C : State->Recorded->Calls)
      if (C.NewPage)
        Filter.NewPage();
      else
        Filter.TextOutRec(C.Rec);
    Filter.EndPage();
    Filter.Finish();
  }
}
BENCHMARK(BM_XlsxFilter)->Unit(benchmark::kMillisecond);

void BM_Libxlsxwriter(benchmark::State& S)
{
  const QByteArray Path = QDir(OutDir()).filePath(QStringLiteral("peer.xlsx")).toLocal8Bit();
  for (auto _ : S)
    WritePeer(State->Cells, Path.constData());
}
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond);

void BM_XlsxWholeRun(benchmark::State& S)
{
  const QString Path = QDir(OutDir()).filePath(QStringLiteral("whole.xlsx"));
  for (auto _ : S) {
    TQRXLSXDocumentFilter Filter(Path);
    State->Report->ExportToFilter(&Filter);
  }
}
BENCHMARK(BM_XlsxWholeRun)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  const int Rows = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 10300;   // 201 pages
  return RunQtBenchmarks(argc, argv, [Rows] { Prepare(Rows); },
                         {{"BM_XlsxFilter", "BM_Libxlsxwriter", 1.5}, {"BM_XlsxWholeRun", "", NAN}});
}
