// Unit16.cpp: the printed layout of the report by workers; the layout itself is
// the form's description.
#include "app/reports/Unit16.h"

#include "platform/data/ADODB.h"

TForm16* Form16 = nullptr;

TForm16::TForm16(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm16::~TForm16()
{
  if (Form16 == this)
    Form16 = nullptr;
}

void TForm16::Loaded()
{
  inherited::Loaded();
  BindLayout(t_Report, "t_Report");
}

void RegisterUnit16Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm16, TLayoutForm>("TForm16");
}
