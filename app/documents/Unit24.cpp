// Unit24.cpp: the material-use form.
#include "app/documents/Unit24.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"

// Sets up a form with a grid, a query and its data source: Loaded binds the fields to owned
// components by name, and FormCreate centres the window.
TFormObject<TForm24> Form24("Form24");

TForm24::TForm24(TComponent* AOwner) : TForm(AOwner) {}

TForm24::~TForm24()
{
  // Another TForm24 being destroyed leaves the global pointer alone; only the instance it names
  // clears it.
  if (Form24 == this)
    Form24 = nullptr;
}

void TForm24::Loaded()
{
  inherited::Loaded();
  // Each string must match the component's name on the form.
  BindOwned(this, DBGridEh1, "DBGridEh1", Panel1, "Panel1", Button4, "Button4", DataSource1, "DataSource1",
            smena_gds_use, "smena_gds_use");
}

void TForm24::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void RegisterUnit24Classes()
{
  RegisterDBGridEhClasses();
  RegisterClassInfo<TForm24, TForm>("TForm24").Handler("FormCreate", &TForm24::FormCreate);
}
