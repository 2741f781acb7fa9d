// Unit21.cpp: the printed layout of the detailed report by products; the layout itself is
// the form's description.
#include "app/reports/Unit21.h"

#include "platform/data/ADODB.h"

TForm21* Form21 = nullptr;

TForm21::TForm21(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm21::~TForm21()
{
  if (Form21 == this)
    Form21 = nullptr;
}

void TForm21::Loaded()
{
  inherited::Loaded();
  BindLayout(i_Report, "i_Report");
}

void RegisterUnit21Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm21, TLayoutForm>("TForm21");
}
