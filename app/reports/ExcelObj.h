// ExcelObj.h: the spreadsheet application that the report forms fill by
// automation, stood in for by a workbook of its own: the cells written are
// kept in memory, saved as an XLSX file and handed to the desktop's
// spreadsheet program when the application is made visible.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

// What the automation calls raise when the application cannot do what it is
// asked (a sheet that does not exist, a file that cannot be opened).
class EOleError : public Exception {
public:
  using Exception::Exception;
};

struct TExcelCell {
  String Value;
  bool AsText = false;   // number format "@": the text is never read as a number
  bool Bold = false;
};

class TExcelWorkbook {
public:
  // A new workbook has one sheet, as the program's own new workbooks.
  static constexpr Integer SheetCount = 1;
  // The cell of Row and Column (from 1) on Sheet; raises EOleError for a
  // sheet the workbook does not have or a place outside a sheet.
  TExcelCell& Cells(Integer Sheet, Integer Row, Integer Column);
  void AutoFitColumn(Integer Sheet, Integer Column);
  bool IsEmpty() const { return FCells.empty(); }
  // The file the workbook was opened from, empty for a new one.
  const String& SourceFile() const { return FSourceFile; }
  void SetSourceFile(const String& Value) { FSourceFile = Value; }
  // Writes the cells as an XLSX file, whole or not at all.
  void SaveAs(const String& FileName) const;
  // Where the workbook was last saved.
  const String& FileName() const { return FFileName; }

private:
  std::map<std::pair<Integer, Integer>, TExcelCell> FCells;   // by row, column
  std::set<Integer> FFitColumns;
  String FSourceFile;
  mutable String FFileName;
};

class TExcelApplication {
public:
  // The running application (until it has been made visible), started
  // when none runs; nullptr when no
  // spreadsheet program is installed. The program is the one that
  // $VELMORA_SPREADSHEET names, or the first of the usual ones on the path.
  static std::shared_ptr<TExcelApplication> GetOrStart();
  static String ProgramPath();

  // WorkBooks.add and WorkBooks.Open; Open raises EOleError for a file that
  // does not exist.
  TExcelWorkbook* AddWorkbook();
  TExcelWorkbook* OpenWorkbook(const String& FileName);
  TExcelWorkbook* ActiveWorkbook() const { return FWorkbook.get(); }
  // WorkSheets(Sheet).Cells(Row, Column) of the active workbook.
  TExcelCell& Cells(Integer Sheet, Integer Row, Integer Column);
  void AutoFitColumn(Integer Sheet, Integer Column);

  bool Visible() const { return FVisible; }
  // Showing the application saves the active workbook into the documents
  // folder (a new name each time) and hands it to the spreadsheet program.
  void SetVisible(bool Value);

private:
  explicit TExcelApplication(String Program) : FProgram(std::move(Program)) {}
  String FProgram;
  std::unique_ptr<TExcelWorkbook> FWorkbook;
  bool FVisible = false;
};

// The automation routines of one form unit: each unit holds its own
// reference to the application, empty until OpenExcelWorkbook succeeds.
class TExcelAutomation {
public:
  // 1, or -1 after the messages "Невозможно открыть Microsoft Excel." and
  // "Ошибка открытия файла Microsoft Excel.".
  Integer OpenExcelWorkbook(const String& FileName);
  Integer SetExcelVisible(bool Visible);
  // An empty Text writes nothing; 1, or -1 after an error message.
  Integer WriteExcelCell(Integer Sheet, Integer Column, Integer Row, const String& Text, bool AsText = false,
                         bool Fit = false, bool Bold = false);
  TExcelApplication* ExcelApp() const { return FApplication.get(); }

private:
  std::shared_ptr<TExcelApplication> FApplication;
};
