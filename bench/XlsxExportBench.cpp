// XlsxExportBench.cpp: a 200-page report exported to XLSX against
// libxlsxwriter writing the same cells with the same formats, in one run.
// The report (title, page header, two groups with sums in their footers, a
// detail of six fields, four of them numbers, dates or money) is run once
// to learn its text items; then, in turns:
//   BM_XlsxFilter      those items handed to the filter and the workbook written
//   BM_Libxlsxwriter   the same cells, fonts, fills, alignments and number
//                      formats written by libxlsxwriter
//   BM_XlsxWholeRun    the whole export: the report generated again with the
//                      filter attached (no peer: the layout is not in the peer;
//                      up to 200,000 rows)
// and prints the ratio of medians of the first pair, once both workbooks,
// read back with libzip, hold the same cells on the same rows and every row
// of the data is on the sheet.
//   build-bench/bench/bench_xlsx_export [rows]   (scripts/setup.sh --extra)
// A city has 40 rows, or more past 100,000 rows (2,500 cities at most), so
// that the page headers and group rows leave a sheet (1,048,576 rows) room
// for 1,000,000 rows of data.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRNewXLSXFilt.h"

#include "bench/QtBenchMain.h"
#include "bench/SalesRows.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Past this many rows the whole run is left out, and the report and its rows
// are freed once recorded, so that the pair has the memory to itself.
constexpr int WholeRunRows = 200000;

// The sales rows with a day of 2024 each.
std::vector<std::vector<Variant>> MakeRows(int Count)
{
  std::vector<std::vector<Variant>> Rows = MakeSalesRows(Count, std::max(40, (Count + 2499) / 2500));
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

// Keeps every text record of a run (with a copy of its font, one for the
// records of the same font) and the page breaks, to hand them to another
// filter later; it places no cell itself.
class TRecordingXlsxFilter : public TQRXLSXDocumentFilter {
public:
  using TQRXLSXDocumentFilter::TQRXLSXDocumentFilter;
  struct TCall {
    bool NewPage = false;
    TExportInfoRec Rec;
  };
  std::vector<TCall> Calls;
  std::map<std::tuple<String, Integer, std::uint64_t, TColor>, std::unique_ptr<TFont>> Fonts;
  Integer Pages = 0;

  void NewPage() override
  {
    TQRXLSXDocumentFilter::NewPage();
    Calls.push_back({true, {}});
    ++Pages;
  }
  void TextOutRec(const TExportInfoRec& ExportInfo) override
  {
    TCall C{false, ExportInfo};
    const TFont* F = ExportInfo.Font;
    std::unique_ptr<TFont>& Kept = Fonts[{F->Name(), F->Size(), F->Style().Bits(), F->Color()}];
    if (!Kept) {
      Kept = std::make_unique<TFont>();
      Kept->Assign(ExportInfo.Font);
    }
    C.Rec.Font = Kept.get();
    Calls.push_back(std::move(C));
  }
};

// One cell as the peer writes it: its place, its style (an index into the
// styles) and its text or number.
struct TPeerCell {
  lxw_row_t Row;
  lxw_col_t Col;
  std::uint32_t Style;
  bool Number;
  double Value;
  String Text;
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

// The cells the filter placed and their styles, for the peer.
struct TPeerCells {
  std::vector<TPeerStyle> Styles;
  std::vector<TPeerCell> Cells;
};

TPeerCells PeerCellsOf(const std::deque<XLXSTextItem>& Items)
{
  TPeerCells P;
  std::map<TPeerStyle, std::uint32_t> Index;
  P.Cells.reserve(Items.size());
  for (const XLXSTextItem& It : Items) {
    const TPeerStyle Key{It.fontname.toStdString(), It.fontsize, It.fontbold, It.fontitalic, It.fontcolor, It.fillcolor,
                         It.alignment, It.cellFormat};
    const auto [At, New] = Index.try_emplace(Key, std::uint32_t(P.Styles.size()));
    if (New)
      P.Styles.push_back(Key);
    P.Cells.push_back({lxw_row_t(It.row - 1), lxw_col_t(It.col), At->second, It.kind == XLXSTextItem::vkNumber,
                       It.value, It.kind == XLXSTextItem::vkNumber ? String() : It.text});
  }
  return P;
}

lxw_color_t PeerColor(TColor C) { return lxw_color_t(((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF)); }

// The peer's workbook: the cells the filter placed, each in a format with the
// same font, fill, alignment and number format.
void WritePeer(const TPeerCells& Peer, const char* Path)
{
  lxw_workbook* Book = workbook_new(Path);
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, "Untitled Sheet");
  std::vector<lxw_format*> Formats;
  for (const TPeerStyle& Key : Peer.Styles) {
    lxw_format* F = Formats.emplace_back(workbook_add_format(Book));
    format_set_font_name(F, Key.FontName.c_str());
    format_set_font_size(F, Key.Size);
    if (Key.Bold)
      format_set_bold(F);
    if (Key.Italic)
      format_set_italic(F);
    format_set_font_color(F, PeerColor(Key.FontColor));
    if (Key.Fill != clWhite) {
      format_set_pattern(F, LXW_PATTERN_SOLID);
      format_set_bg_color(F, PeerColor(Key.Fill));
    }
    format_set_align(F, Key.Align == taLeftJustify    ? LXW_ALIGN_LEFT
                        : Key.Align == taRightJustify ? LXW_ALIGN_RIGHT
                                                      : LXW_ALIGN_CENTER);
    format_set_align(F, LXW_ALIGN_VERTICAL_CENTER);
    SetPeerNumFormat(F, Key.NumFormat);
  }
  for (const TPeerCell& C : Peer.Cells)
    if (C.Number)
      worksheet_write_number(Sheet, C.Row, C.Col, C.Value, Formats[C.Style]);
    else
      worksheet_write_string(Sheet, C.Row, C.Col, C.Text.toUtf8().constData(), Formats[C.Style]);
  if (workbook_close(Book) != LXW_NO_ERROR)
    std::fprintf(stderr, "libxlsxwriter could not write %s\n", Path);
}

QString OutDir() { return QDir::temp().filePath(QStringLiteral("velmora-xlsx-bench")); }

struct TBenchState {
  std::unique_ptr<TComponent> Form;
  TQRReport* Report = nullptr;
  // What the run handed its filter; the filter itself is gone, with the
  // memory it took.
  std::vector<TRecordingXlsxFilter::TCall> Calls;
  decltype(TRecordingXlsxFilter::Fonts) Fonts;
  TPeerCells Peer;
  int Rows = 0;
};
TBenchState* State = nullptr;

// The recorded run handed to Filter, and its workbook written.
void Replay(TQRXLSXDocumentFilter& Filter)
{
  Filter.Start(2100, 2970, nullptr);
  for (const TRecordingXlsxFilter::TCall& C : State->Calls)
    if (C.NewPage)
      Filter.NewPage();
    else
      Filter.TextOutRec(C.Rec);
  Filter.EndPage();
  Filter.Finish();
}

void Prepare(int Rows)
{
  State = new TBenchState;
  State->Rows = Rows;
  RegisterQRCtrlsClasses();
  RegisterQRNewXLSXFilt();
  QDir().mkpath(OutDir());
  State->Form = std::make_unique<TComponent>(nullptr);
  auto* Data = new TMemoryRows(State->Form.get(), QStringLiteral("Rows"), Columns(), MakeRows(Rows));
  Data->Open();
  State->Report = BuildReport(State->Form.get(), Data);
  Integer Pages = 0;
  {
    TRecordingXlsxFilter Recorded(QDir(OutDir()).filePath(QStringLiteral("recorded.xlsx")));
    State->Report->ExportToFilter(&Recorded);
    State->Calls = std::move(Recorded.Calls);
    State->Fonts = std::move(Recorded.Fonts);
    Pages = Recorded.Pages;
  }
  if (Rows > WholeRunRows) {
    State->Form.reset();
    State->Report = nullptr;
  }
  // The cells as the filter places them, for the peer.
  Integer SheetRows = 0;
  {
    TQRXLSXDocumentFilter Filter(QDir(OutDir()).filePath(QStringLiteral("recorded.xlsx")));
    Replay(Filter);
    State->Peer = PeerCellsOf(Filter.Items());
    for (const XLXSTextItem& It : Filter.Items())
      SheetRows = std::max(SheetRows, It.row);
  }
  std::printf("report: %d rows of data, %d pages, %zu cells on %d sheet rows, %lld bytes as XLSX\n", Rows, Pages,
              State->Peer.Cells.size(), SheetRows,
              static_cast<long long>(QFileInfo(QDir(OutDir()).filePath(QStringLiteral("recorded.xlsx"))).size()));
}

// What a workbook's sheet holds, read back through libzip: its cells, its
// rows and the number of the last row.
struct TSheetCount {
  long long Cells = 0, Rows = 0, LastRow = 0;
  std::string Error;
};

TSheetCount CountSheet(const QString& Path)
{
  TSheetCount Count;
  int Err = 0;
  zip_t* Zip = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &Err);
  if (!Zip) {
    Count.Error = "cannot open " + Path.toStdString();
    return Count;
  }
  zip_int64_t Sheet = -1;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Zip, 0) && Sheet < 0; ++I) {
    const std::string Name = zip_get_name(Zip, zip_uint64_t(I), 0);
    if (Name.rfind("xl/worksheets/sheet", 0) == 0 && Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".xml") == 0)
      Sheet = I;
  }
  zip_file_t* F = Sheet < 0 ? nullptr : zip_fopen_index(Zip, zip_uint64_t(Sheet), 0);
  if (!F) {
    Count.Error = "no sheet in " + Path.toStdString();
    zip_close(Zip);
    return Count;
  }
  // Both write a cell as <[x:]c r="..." and a row as <[x:]row r="N"; the
  // text is read in pieces, each kept with the tail of the one before.
  std::string Text;
  std::vector<char> Piece(1 << 20);
  zip_int64_t Got = 0;
  auto Scan = [&](bool Last) {
    std::size_t Done = 0;
    for (std::size_t At = 0; (At = Text.find(" r=\"", At)) != std::string::npos; At += 4) {
      const std::size_t Close = Text.find('"', At + 4);
      if (Close == std::string::npos && !Last)
        break;
      const std::size_t Open = Text.rfind('<', At);
      std::string Element = Open == std::string::npos ? std::string() : Text.substr(Open + 1, At - Open - 1);
      Element.erase(0, Element.find(':') + 1);
      if (Element == "c")
        ++Count.Cells;
      else if (Element == "row") {
        ++Count.Rows;
        Count.LastRow = std::atoll(Text.c_str() + At + 4);
      }
      Done = At + 4;
    }
    Text.erase(0, std::max(Done, Text.size() > 64 ? Text.size() - 64 : std::size_t(0)));
  };
  while ((Got = zip_fread(F, Piece.data(), Piece.size())) > 0) {
    Text.append(Piece.data(), std::size_t(Got));
    Scan(false);
  }
  Scan(true);
  if (Got < 0)
    Count.Error = "cannot read the sheet of " + Path.toStdString();
  zip_fclose(F);
  zip_close(Zip);
  return Count;
}

// Empty when both workbooks hold the same cells on the same rows and the
// sheet has every row of the data; else what differs.
std::string SameWorkbooks()
{
  const TSheetCount Ours = CountSheet(QDir(OutDir()).filePath(QStringLiteral("ours.xlsx")));
  const TSheetCount Peer = CountSheet(QDir(OutDir()).filePath(QStringLiteral("peer.xlsx")));
  if (!Ours.Error.empty() || !Peer.Error.empty())
    return Ours.Error + " " + Peer.Error;
  long long DataRows = 0;
  for (const TPeerCell& C : State->Peer.Cells)
    DataRows += C.Text.startsWith(QStringLiteral("A-"));
  std::printf("read back: ours %lld cells on %lld rows (last %lld), libxlsxwriter's %lld on %lld (last %lld); "
              "%lld rows of data\n",
              Ours.Cells, Ours.Rows, Ours.LastRow, Peer.Cells, Peer.Rows, Peer.LastRow, DataRows);
  if (Ours.Cells != Peer.Cells || Ours.Rows != Peer.Rows || Ours.LastRow != Peer.LastRow)
    return "the sheets differ";
  if (Ours.Cells != (long long)State->Peer.Cells.size())
    return "a sheet does not hold every cell of the report";
  if (DataRows != State->Rows)
    return "the sheet holds " + std::to_string(DataRows) + " of " + std::to_string(State->Rows) + " rows of data";
  return std::string();
}

void BM_XlsxFilter(benchmark::State& S)
{
  const QString Path = QDir(OutDir()).filePath(QStringLiteral("ours.xlsx"));
  for (auto _ : S) {
    TQRXLSXDocumentFilter Filter(Path);
    Replay(Filter);
  }
}
BENCHMARK(BM_XlsxFilter)->Unit(benchmark::kMillisecond);

void BM_Libxlsxwriter(benchmark::State& S)
{
  const QByteArray Path = QDir(OutDir()).filePath(QStringLiteral("peer.xlsx")).toLocal8Bit();
  for (auto _ : S)
    WritePeer(State->Peer, Path.constData());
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


} // namespace

int main(int argc, char** argv)
{
  const int Rows = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 10300;   // 201 pages
  if (Rows <= WholeRunRows)
    benchmark::RegisterBenchmark("BM_XlsxWholeRun", BM_XlsxWholeRun)->Unit(benchmark::kMillisecond);
  return RunQtBenchmarks(argc, argv, [Rows] { Prepare(Rows); },
                         {{"BM_XlsxFilter", "BM_Libxlsxwriter", 1.0, SameWorkbooks}, {"BM_XlsxWholeRun", "", NAN}});
}
