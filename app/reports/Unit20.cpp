// Unit20.cpp: the printed layout of the detailed report by workers; the layout itself is
// the form's description.
#include "app/reports/Unit20.h"

#include "platform/data/ADODB.h"

TForm20* Form20 = nullptr;

TForm20::TForm20(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm20::~TForm20()
{
  if (Form20 == this)
    Form20 = nullptr;
}

void TForm20::Loaded()
{
  inherited::Loaded();
  BindLayout(w_Report, "w_Report");
}

void RegisterUnit20Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm20, TLayoutForm>("TForm20");
}
