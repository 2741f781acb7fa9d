// ExcelObj.cpp: the stand-in spreadsheet application and its workbook.
#include "app/reports/ExcelObj.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "report/export/QRNewXLSXFilt.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The widest column a spreadsheet shows, in characters.
constexpr double ExcelMaxColumnWidth = 255;
// The last row and column of an xlsx sheet, both counted from 1.
constexpr Integer ExcelLastRow = 1048576;
constexpr Integer ExcelLastColumn = 16384;

// Holds the application weakly: once the last owner lets go, lock() yields null and GetOrStart
// makes a new one.
std::weak_ptr<TExcelApplication>& RunningExcel()
{
  static std::weak_ptr<TExcelApplication> Running;
  return Running;
}

// The arguments that make a suite open its spreadsheet part.
QStringList ExcelProgramArgs(const String& Program)
{
  // Compares the bare file name, so "/usr/bin/soffice" gets --calc as well, while "localc" needs
  // no argument.
  const String Name = QFileInfo(Program).fileName();
  if (Name == QStringLiteral("libreoffice") || Name == QStringLiteral("soffice"))
    return {QStringLiteral("--calc")};
  return {};
}

// A cell's value is a number only when the whole text is one, as a
// spreadsheet takes a text given to a cell: "СТ-100" stays a name.
bool IsNumberText(const String& Text)
{
  // Takes "12,5", "-3" and "1e3"; refuses ".5", "1 000" and an empty text.
  static const QRegularExpression Number(QStringLiteral("^\\s*[-+]?[0-9]+([.,][0-9]+)?([eE][-+]?[0-9]+)?\\s*$"));
  return Number.match(Text).hasMatch();
}

} // namespace

// Sheet, row and column count from 1. Asking for a place not yet used creates an empty cell there,
// which SaveAs skips.
TExcelCell& TExcelWorkbook::Cells(Integer Sheet, Integer Row, Integer Column)
{
  if (Sheet < 1 || Sheet > SheetCount)
    throw EOleError(QStringLiteral("Invalid index of the sheet: %1").arg(Sheet));
  if (Row < 1 || Row > ExcelLastRow || Column < 1 || Column > ExcelLastColumn)
    throw EOleError(QStringLiteral("No cell at row %1, column %2").arg(ArgText(Row), ArgText(Column)));
  return FCells[{Row, Column}];
}

void TExcelWorkbook::AutoFitColumn(Integer Sheet, Integer Column)
{
  if (Sheet < 1 || Sheet > SheetCount)
    throw EOleError(QStringLiteral("Invalid index of the sheet: %1").arg(Sheet));
  FFitColumns.insert(Column);
}

void TExcelWorkbook::SaveAs(const String& FileName) const
{
  TQRXLSXDocumentFilter Filter(FileName);
  Filter.SetsheetLeftMargin(0);   // column 1 is the sheet's column A
  Filter.SetWorkSheetname(QStringLiteral("Лист1"));
  // A fitted column is as wide as its longest text; the others keep the
  // sheet's default width.
  std::map<Integer, qsizetype> Longest;
  // Only fitted columns that hold cells get an entry, which starts at length 0.
  for (const auto& [Place, Cell] : FCells)
    if (FFitColumns.count(Place.second))
      Longest[Place.second] = std::max(Longest[Place.second], Cell.Value.size());
  // Ten characters give 10 * 1.2 + 2 = 14. From 211 characters on (255.2) the limit of 255
  // applies.
  for (const auto& [Column, Length] : Longest)
    Filter.SetColWidths(Column, Column, std::min(ExcelMaxColumnWidth, double(Length) * 1.2 + 2));
  Filter.Start(2100, 2970, nullptr);
  TFont Plain, Bold;
  Bold.SetStyle(TFontStyles{fsBold});
  for (const auto& [Place, Cell] : FCells) {
    if (Cell.Value.isEmpty())
      continue;
    TExportInfoRec Info;
    Info.Ypos = Place.first * 10.0;   // one line of the sheet per row
    Info.Column = Place.second;
    Info.Text = Cell.Value;
    Info.Font = Cell.Bold ? &Bold : &Plain;
    // AsText wins over the look of the value: "007" is exported as text when marked, as a number
    // otherwise.
    Info.ExportAs = Cell.AsText || !IsNumberText(Cell.Value) ? exptText : exptNumeric;
    Info.ControlName = QStringLiteral("R%1C%2").arg(ArgText(Place.first), ArgText(Place.second));
    Filter.TextOutRec(Info);
  }
  Filter.Finish();
  // The file itself is the test of success, and the name is remembered only once it exists.
  if (!QFileInfo::exists(FileName))
    throw EOleError(QStringLiteral("Cannot save the workbook as %1").arg(FileName));
  FFileName = FileName;
}

String TExcelApplication::ProgramPath()
{
  const QByteArray Chosen = qgetenv("VELMORA_SPREADSHEET");
  if (!Chosen.isEmpty()) {
    // The variable may hold a path or a bare program name. If it names nothing that can be run,
    // the result is empty and the list below is not tried.
    const String Path = QString::fromLocal8Bit(Chosen);
    return QFileInfo(Path).isExecutable() ? Path : QStandardPaths::findExecutable(Path);
  }
  // The order is the preference: the first program found is used.
  for (const char* Name : {"localc", "libreoffice", "soffice", "gnumeric", "onlyoffice-desktopeditors"}) {
    const String Path = QStandardPaths::findExecutable(QString::fromLatin1(Name));
    if (!Path.isEmpty())
      return Path;
  }
  return String();
}

// No process is launched here; that waits for SetVisible(true). The caller must keep the returned
// pointer, as RunningExcel does not own it. Null means that no program was found.
std::shared_ptr<TExcelApplication> TExcelApplication::GetOrStart()
{
  // One that has handed its workbook to the program is done with it.
  if (auto Running = RunningExcel().lock(); Running && !Running->Visible())
    return Running;
  const String Program = ProgramPath();
  if (Program.isEmpty())
    return nullptr;
  std::shared_ptr<TExcelApplication> Started(new TExcelApplication(Program));
  RunningExcel() = Started;
  return Started;
}

TExcelWorkbook* TExcelApplication::AddWorkbook()
{
  // The previous workbook is destroyed here, so pointers and cell references taken from it must
  // not be used afterwards.
  FWorkbook = std::make_unique<TExcelWorkbook>();
  return FWorkbook.get();
}

TExcelWorkbook* TExcelApplication::OpenWorkbook(const String& FileName)
{
  // Checked before anything is replaced: a missing file leaves the current workbook in place.
  if (!QFileInfo(FileName).isFile())
    throw EOleError(QStringLiteral("Cannot open the file %1").arg(FileName));
  auto Book = std::make_unique<TExcelWorkbook>();
  Book->SetSourceFile(FileName);
  FWorkbook = std::move(Book);
  return FWorkbook.get();
}

TExcelCell& TExcelApplication::Cells(Integer Sheet, Integer Row, Integer Column)
{
  if (!FWorkbook)
    throw EOleError(QStringLiteral("No workbook is open"));
  return FWorkbook->Cells(Sheet, Row, Column);
}

void TExcelApplication::AutoFitColumn(Integer Sheet, Integer Column)
{
  if (!FWorkbook)
    throw EOleError(QStringLiteral("No workbook is open"));
  FWorkbook->AutoFitColumn(Sheet, Column);
}

// A workbook opened from a file and left as it was is shown as that file;
// one with cells written is saved under a new name, so that no file of the
// user's is overwritten.
void TExcelApplication::SetVisible(bool Value)
{
  // Set even without a workbook, and before the save, so GetOrStart stops handing out this
  // application in either case.
  FVisible = Value;
  if (!Value || !FWorkbook)
    return;
  String File = FWorkbook->SourceFile();
  if (File.isEmpty() || !FWorkbook->IsEmpty()) {
    const String Folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(Folder);
    // With Книга1.xlsx and Книга2.xlsx in the folder, the loop stops at Книга3.xlsx.
    Integer N = 1;
    do
      File = QDir(Folder).filePath(QStringLiteral("Книга%1.xlsx").arg(N++));
    while (QFileInfo::exists(File));
    FWorkbook->SaveAs(File);
  }
  // Started detached, so the program is not waited for and goes on running after the client exits.
  QProcess::startDetached(FProgram, ExcelProgramArgs(FProgram) << File);
}

// Returns 1 on success and -1 on failure, with no exception of type Exception reaching the caller.
// With no program found, the user sees two messages: the one here and the one in the handler,
// reached by the throw below.
Integer TExcelAutomation::OpenExcelWorkbook(const String& FileName)
{
  FApplication = TExcelApplication::GetOrStart();
  if (!FApplication)
    ::Application->MessageBox(QStringLiteral("Невозможно открыть Microsoft Excel."), QStringLiteral("Ошибка"),
                              MB_OK | MB_ICONERROR);
  try {
    if (!FApplication)
      throw EOleError(QStringLiteral("No spreadsheet application"));
    if (FileName.isEmpty())
      FApplication->AddWorkbook();
    else
      FApplication->OpenWorkbook(FileName);
  } catch (const Exception&) {
    ::Application->MessageBox(QStringLiteral("Ошибка открытия файла Microsoft Excel."), QStringLiteral("Ошибка"),
                              MB_OK | MB_ICONERROR);
    return -1;
  }
  return 1;
}

// Nothing is caught here: an EOleError from saving the workbook goes on to the caller.
Integer TExcelAutomation::SetExcelVisible(bool Visible)
{
  if (FApplication)
    FApplication->SetVisible(Visible);
  return 1;
}

// Column comes before Row here, the reverse of Cells. An empty text counts as success and leaves
// the cell as it was.
Integer TExcelAutomation::WriteExcelCell(Integer Sheet, Integer Column, Integer Row, const String& Text, bool AsText,
                                         bool Fit, bool Bold)
{
  if (Text.isEmpty())
    return 1;
  const String Where = QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3")
                           .arg(ArgText(Sheet), ArgText(Column), ArgText(Row));
  // Tested ahead of the write so that a bad sheet gets its own caption; a bad row or column is
  // thrown by Cells and reported below.
  if (!FApplication || !FApplication->ActiveWorkbook() || Sheet < 1 || Sheet > TExcelWorkbook::SheetCount) {
    ::Application->MessageBox(Where, QStringLiteral("Ошибочный номер листа Microsoft Excel"), MB_OK | MB_ICONERROR);
    return -1;
  }
  try {
    TExcelCell& Cell = FApplication->Cells(Sheet, Row, Column);
    // AsText is only ever switched on, so a later write without it keeps the cell as text, whereas
    // Bold is replaced by each write.
    if (AsText)
      Cell.AsText = true;
    Cell.Value = Text;
    if (Fit)
      FApplication->AutoFitColumn(Sheet, Column);
    Cell.Bold = Bold;
  } catch (const Exception&) {
    ::Application->MessageBox(Where, QStringLiteral("Ошибка Microsoft Excel"), MB_OK | MB_ICONERROR);
    return -1;
  }
  return 1;
}
