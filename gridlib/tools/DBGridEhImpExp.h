// DBGridEhImpExp.h: moving a data grid's contents to and from byte streams
// and files (the export and import walks over the selection or the whole
// grid), the text, Unicode text, CSV and grid record formats, and the
// grid's clipboard commands built on them.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/foundation/GridPlatformEh.h"

#include <memory>
#include <vector>

class TStringList;

// The cell parameters an exporter receives for each data cell.
using TColCellParamsEh = TAxisColCellParamsEh;
// Footer values accumulated over the exported rows, in ten-thousandths
// (index: column + footer row * number of exported columns).
using TFooterValues = std::vector<Currency>;

// ---------------------------------------------------------------------------
// Export: walks the exported part of the grid and calls the writing
// operations that a format overrides.

class TDBGridEhExport : public TObject {
  VELMORA_CLASS(TDBGridEhExport)
public:
  TDBGridEhExport();
  ~TDBGridEhExport() override;

  virtual void ExportToStream(TStream* AStream, bool IsExportAll);
  // Creates the file (an existing one is truncated) and exports into it.
  virtual void ExportToFile(const String& FileName, bool IsExportAll);

  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }
  // The exported columns; set from the selection when left unset. Not owned.
  TColumnsEhList* ExpCols() const { return FExpCols; }
  void SetExpCols(TColumnsEhList* Value) { FExpCols = Value; }

protected:
  virtual void AccumulateFooterValues();
  virtual void WritePrefix() {}
  virtual void WriteSuffix() {}
  virtual void WriteTitle(TColumnsEhList* ColumnsList) { (void)ColumnsList; }
  virtual void WriteRecord(TColumnsEhList* ColumnsList);
  virtual void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams)
  {
    (void)Column;
    (void)ColCellParams;
  }
  virtual void WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo);
  virtual void WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment,
                               TColor Background, TFont* AFont, TColumnEh* Column)
  {
    (void)DataCol, (void)Row, (void)Text, (void)Alignment, (void)Background, (void)AFont, (void)Column;
  }
  // The text of a sum or count footer accumulated over the exported rows.
  String GetFooterValueText(Integer FooterNo, Integer ColumnIndex);

  TStream* Stream() const { return FStream; }

  std::unique_ptr<TColCellParamsEh> FColCellParamsEh;
  TCustomDBGridEh* FDBGridEh = nullptr;
  TColumnsEhList* FExpCols = nullptr;
  TStream* FStream = nullptr;
  TFooterValues FooterValues;

private:
  TDataSet* DataSet() const;
  TField* FooterField(TColumnEh* Column, TColumnFooterEh* Footer) const;
  void StartFooters(Integer ColumnCount);
  void WriteHead(TColumnsEhList* Columns);
  void WriteFooters(TColumnsEhList* Columns);

  std::unique_ptr<TFont> FCellFont;
  std::unique_ptr<TFont> FFooterFont;
};

// A class of exporter: answers a new exporter of its class.
using TDBGridEhExportClass = std::unique_ptr<TDBGridEhExport> (*)();
template <class T>
TDBGridEhExportClass ExportClassEh()
{
  return []() -> std::unique_ptr<TDBGridEhExport> { return std::make_unique<T>(); };
}

// ---------------------------------------------------------------------------
// Import: walks the part of the grid that receives data and calls the
// reading operations that a format overrides.

class TDBGridEhImport : public TObject {
  VELMORA_CLASS(TDBGridEhImport)
public:
  TDBGridEhImport() = default;
  ~TDBGridEhImport() override;

  virtual void ImportFromStream(TStream* AStream, bool IsImportAll);
  virtual void ImportFromFile(const String& FileName, bool IsImportAll);

  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }

protected:
  virtual void ReadPrefix() {}
  virtual void ReadSuffix() {}
  virtual void ReadRecord(TColumnsEhList* ColumnsList);
  virtual void ReadValue(TColumnEh* Column) { (void)Column; }

  // The checks before a value goes into Field: the dataset can be modified
  // and is in edit or insert state after Edit.
  static bool FieldReadyForValue(TField* Field);
  // Runs Store; an error asks whether to go on (Yes), stop the import
  // silently (No) or stop asking (All).
  void StoreValueGuarded(const std::function<void()>& Store);

  TCustomDBGridEh* FDBGridEh = nullptr;
  TStream* FStream = nullptr;
  TColumnsEhList* FImpCols = nullptr;
  bool Eos = false;
  bool FIgnoreAll = false;

private:
  void AppendLoop(TDataSet* DS, bool AppendMode, Integer I);
  std::unique_ptr<TColumnsEhList> FOwnImpCols;
};

using TDBGridEhImportClass = std::unique_ptr<TDBGridEhImport> (*)();
template <class T>
TDBGridEhImportClass ImportClassEh()
{
  return []() -> std::unique_ptr<TDBGridEhImport> { return std::make_unique<T>(); };
}

void ExportDBGridEhToStream(TDBGridEhExportClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream,
                            bool IsExportAll);
void ImportDBGridEhFromStream(TDBGridEhImportClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream,
                              bool IsImportAll);

// The grid's visible columns in their order.
std::unique_ptr<TColumnsEhList> VisibleColumnsListEh(TCustomDBGridEh* Grid);
