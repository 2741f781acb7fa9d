// Unit15.cpp: the printed layout of the time sheet by hours, printed landscape; the layout itself is
// the form's description.
#include "app/reports/Unit15.h"

#include "platform/data/ADODB.h"

TForm15* Form15 = nullptr;

TForm15::TForm15(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm15::~TForm15()
{
  if (Form15 == this)
    Form15 = nullptr;
}

void TForm15::Loaded()
{
  inherited::Loaded();
  BindLayout(H_Tabel, "H_Tabel");
}

void RegisterUnit15Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm15, TLayoutForm>("TForm15");
}
