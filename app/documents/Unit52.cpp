// Unit52.cpp: the finished-goods receipt lines form.
#include "app/documents/Unit52.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"

// Binds the form's parts and registers its creation handler, but leaves the query spec_in
// unopened.
TFormObject<TForm52> Form52("Form52");

TForm52::TForm52(TComponent* AOwner) : TForm(AOwner) {}

TForm52::~TForm52()
{
  // Destroying another instance must not clear a global that still points at a live form.
  if (Form52 == this)
    Form52 = nullptr;
}

void TForm52::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, spec_in, "spec_in");
}

void TForm52::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void RegisterUnit52Classes()
{
  RegisterDBGridEhClasses();
  RegisterClassInfo<TForm52, TForm>("TForm52").Handler("FormCreate", &TForm52::FormCreate);
}
