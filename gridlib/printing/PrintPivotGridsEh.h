// PrintPivotGridsEh.h: the print service of the pivot grid: the grid's
// column widths and row heights scaled to the printer, its cell lines, and
// its field names, axis values and data printed cell by cell.
#pragma once

#include "gridlib/printing/PrintUtilsEh.h"

class TCustomPivotGridEh;
class TPivotCellEh;

class TCustomPivotGridPrintServiceEh : public TBaseGridPrintServiceEh {
  VELMORA_CLASS(TCustomPivotGridPrintServiceEh)
  using inherited = TBaseGridPrintServiceEh;
public:
  explicit TCustomPivotGridPrintServiceEh(TComponent* AOwner);
  ~TCustomPivotGridPrintServiceEh() override;

  TCustomPivotGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomPivotGridEh* Value);

  void PrintTo(TVirtualPrinter* VPrinter) override;

protected:
  TCanvas* GetControlCanvas() override;
  void PrepareLayoutData() override;
  TCellBorderEh GetPrintCellBorder(Integer ACol, Integer ARow, Integer Side) override;
  void PrintCellData(Integer ACol, Integer ARow, const TRect& ARect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual void PrintFieldNameCell(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* Cell);
  virtual void PrintDataCell(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* Cell);
  virtual void PrintAxisValueCell(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* Cell);
  virtual void PrintAxisCellContent(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* Cell,
                                    bool ShowValue, bool ShowSign);

private:
  // The first cell of the axis block that Cell continues, when the block
  // began on an earlier page; else nullptr.
  TPivotCellEh* ContinuedBlockMaster(Integer ACol, Integer ARow, TPivotCellEh* Cell, Integer& MasterCol,
                                     Integer& MasterRow) const;
  void WriteText(const TRect& ARect, const String& Text, TAlignment Alignment);
  void TakeFont(TFont* Font);

  TCustomPivotGridEh* FGrid = nullptr;
};

class TPivotGridPrintServiceEh : public TCustomPivotGridPrintServiceEh {
  VELMORA_CLASS(TPivotGridPrintServiceEh)
public:
  using TCustomPivotGridPrintServiceEh::TCustomPivotGridPrintServiceEh;
};

// The published page settings and print events of the pivot grid's service,
// and the grid's PrintService.
void RegisterPrintPivotGridsEhClasses();
