// Unit13.h: production figures per product for a period, shown in a grid.
#pragma once

#include "app/reports/Unit12.h"

class TForm13 : public TGridReportForm {
  VELMORA_CLASS(TForm13)
  using inherited = TGridReportForm;
public:
  explicit TForm13(TComponent* AOwner);
  ~TForm13() override;

  TButton* Button2 = nullptr;   // "Печать"

  void Button2Click(TObject* Sender);

protected:
  void Loaded() override;
  TADOQuery* ReportQuery() const override;
};

extern TFormObject<TForm13> Form13;

void RegisterUnit13Classes();
