// Unit56.cpp: the workshop master's receipt order form.
#include "app/documents/Unit56.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"

// Registers and sets up a window that only displays: loading binds the shared list parts first and
// then this form's own edits and queries by name, and creation applies the common setup and
// centres it. FormCreate is the one handler it registers.
TFormObject<TForm56> Form56("Form56");

TForm56::TForm56(TComponent* AOwner) : TForm(AOwner) {}

TForm56::~TForm56()
{
  // Cleared only when the global refers to this very instance, so destroying another copy leaves
  // it usable.
  if (Form56 == this)
    Form56 = nullptr;
}

void TForm56::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, GroupBox1, "GroupBox1", DBEditEh1, "DBEditEh1", DBEditEh2, "DBEditEh2", DBEditEh3, "DBEditEh3",
            DBEditEh4, "DBEditEh4", spec_in, "spec_in", cnt_order_in, "cnt_order_in");
}

void TForm56::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void RegisterUnit56Classes()
{
  RegisterDBGridEhClasses();
  RegisterClassInfo<TForm56, TForm>("TForm56").Handler("FormCreate", &TForm56::FormCreate);
}
