// Unit13.cpp: the grid report per product.
#include "app/reports/Unit13.h"

#include "app/Unit6.h"

TFormObject<TForm13> Form13("Form13");

TForm13::TForm13(TComponent* AOwner) : TGridReportForm(AOwner) {}

TForm13::~TForm13()
{
  if (Form13 == this)
    Form13 = nullptr;
}

void TForm13::Loaded()
{
  inherited::Loaded();
  BindOwned(this, Button2, "Button2");
}

TADOQuery* TForm13::ReportQuery() const { return DataModule6->i_Report; }

// The print button is there but does nothing yet.
void TForm13::Button2Click(TObject*) {}

void RegisterUnit13Classes()
{
  RegisterUnit12Classes();
  RegisterClassInfo<TForm13, TGridReportForm>("TForm13").Handler("Button2Click", &TForm13::Button2Click);
}
