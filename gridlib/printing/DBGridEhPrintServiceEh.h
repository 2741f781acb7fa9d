// DBGridEhPrintServiceEh.h: the print service of the data grid: its visible
// columns and their titles, every record of its dataset, in the grid's
// widths, fonts and colours.
#pragma once

#include "gridlib/printing/PrintUtilsEh.h"

#include <vector>

class TCustomDBGridEh;
class TColumnEh;

class TDBGridEhPrintServiceEh : public TBaseGridPrintServiceEh {
  VELMORA_CLASS(TDBGridEhPrintServiceEh)
  using inherited = TBaseGridPrintServiceEh;
public:
  explicit TDBGridEhPrintServiceEh(TComponent* AOwner);
  ~TDBGridEhPrintServiceEh() override;

  TCustomDBGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomDBGridEh* Value);

protected:
  TCanvas* GetControlCanvas() override;
  void PrepareLayoutData() override;
  void PrintCellData(Integer ACol, Integer ARow, const TRect& ARect) override;
  TCellBorderEh GetPrintCellBorder(Integer ACol, Integer ARow, Integer Side) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // One printed row: the texts by column and the row's background.
  struct TPrintRowEh {
    std::vector<String> Texts;
    TColor Color = clWindow;
  };
  void ReadRecords();
  TCustomDBGridEh* FGrid = nullptr;
  std::vector<TColumnEh*> FColumns;
  std::vector<TPrintRowEh> FRows;   // the title row first
};
