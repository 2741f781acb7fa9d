// DBGridEhXMLSpreadsheetExp.h: the exported part of a data grid as an XML
// workbook of the spreadsheet application: titles (merged where the grid's
// multi-level titles are), typed data cells and footers, with their styles.
#pragma once

#include "gridlib/tools/DBGridEhImpExp.h"

#include <memory>

// Declares the exporter that adds a workbook's cells through the base exporter's overridable
// steps. The writer is built up across those calls and goes to the stream in the last one, so one
// object serves one export at a time. Options are read as the cells are written and belong set
// before the export starts.
class TXMLSpreadsheetExportEh;
struct TSpShStyleEh;

// When both text options are set, edit text wins. With neither, a field's data type and value
// decide the type of its cell.
enum TExportAsXMLSpShOptionEh { xmlssColoredEh, xmlssDataAsDisplayTextEh, xmlssDataAsEditTextEh };
using TExportAsXMLSpShOptionsEh = TSet<TExportAsXMLSpShOptionEh>;

class TDBGridEhExportAsXMLSpreadsheet : public TDBGridEhExport {
  VELMORA_CLASS(TDBGridEhExportAsXMLSpreadsheet)
  using inherited = TDBGridEhExport;
public:
  TDBGridEhExportAsXMLSpreadsheet();
  ~TDBGridEhExportAsXMLSpreadsheet() override;

  TExportAsXMLSpShOptionsEh Options() const { return FOptions; }
  void SetOptions(TExportAsXMLSpShOptionsEh Value) { FOptions = Value; }

protected:
  void WritePrefix() override;
  void WriteSuffix() override;
  void WriteTitle(TColumnsEhList* ColumnsList) override;
  void WriteRecord(TColumnsEhList* ColumnsList) override;
  void WriteDataCell(TColumnEh* Column, TColCellParamsEh* ColCellParams) override;
  void WriteFooter(TColumnsEhList* ColumnsList, Integer FooterNo) override;
  void WriteFooterCell(Integer DataCol, Integer Row, const String& Text, TAlignment Alignment, TColor Background,
                       TFont* AFont, TColumnEh* Column) override;

private:
  void InitTitleStyle(TSpShStyleEh& Style, TFont* Font, TColor Color, TAlignment Alignment, bool Vertical) const;
  void InitLineBorders(TSpShStyleEh& Style, bool Horz, bool Vert) const;
  TColor CellInterior(TColor Color) const;
  void WriteMultiTitle(TColumnsEhList* ColumnsList);

  TExportAsXMLSpShOptionsEh FOptions;
  // Null outside an export: made by WritePrefix, given up by WriteSuffix.
  std::unique_ptr<TXMLSpreadsheetExportEh> XMLSpreadsheet;
};
