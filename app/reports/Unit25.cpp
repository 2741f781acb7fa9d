// Unit25.cpp: the printed layout of the detailed report by requests; the layout itself is
// the form's description.
#include "app/reports/Unit25.h"

#include "platform/data/ADODB.h"

TForm25* Form25 = nullptr;

TForm25::TForm25(TComponent* AOwner) : TLayoutForm(AOwner) {}

TForm25::~TForm25()
{
  if (Form25 == this)
    Form25 = nullptr;
}

void TForm25::Loaded()
{
  inherited::Loaded();
  BindLayout(i_Report, "i_Report");
}

void RegisterUnit25Classes()
{
  RegisterLayoutFormClasses();
  RegisterClassInfo<TForm25, TLayoutForm>("TForm25");
}
