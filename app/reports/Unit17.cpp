// Unit17.cpp: the printed layout of the report by products; the layout itself is
// the form's description.
#include "app/reports/Unit17.h"

#include "platform/data/ADODB.h"

TForm17* Form17 = nullptr;

TForm17::TForm17(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm17::~TForm17()
{
  if (Form17 == this)
    Form17 = nullptr;
}

void TForm17::Loaded()
{
  inherited::Loaded();
  BindLayout(t_Report, "t_Report");
}

void RegisterUnit17Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm17, TLayoutForm>("TForm17");
}
