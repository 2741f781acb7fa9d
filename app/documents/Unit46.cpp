// Unit46.cpp: current production.
#include "app/documents/Unit46.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Opens the reserve form Form48 for the product of a double-clicked row: the handler reads the
// product from the form's own query, runs the data module's query of the same name for it, and
// keeps that one open while the modal form is up.
TFormObject<TForm46> Form46("Form46");

TForm46::TForm46(TComponent* AOwner) : TForm(AOwner) {}

TForm46::~TForm46()
{
  if (Form46 == this)
    Form46 = nullptr;
}

void TForm46::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  app_spec = OwnedComponent<TADOQuery>(this, "app_spec");
}

void TForm46::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm46::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (!app_spec->Active() || app_spec->IsEmpty())
    return;
  TADOQuery* Lines = DataModule6->app_spec;
  const Integer Product = app_spec->FieldByName(QStringLiteral("id_ii"))->AsInteger();
  // The guard is set before the query is opened, so the list is closed again both after the form
  // returns and when Open throws.
  ScopeExit CloseLines([Lines] { Lines->Close(); });
  Lines->Close();
  // Both parameters take the same product, so the two have to be set together.
  Lines->Parameters()->ParamByName(QStringLiteral("ii_id1"))->SetValue(Product);
  Lines->Parameters()->ParamByName(QStringLiteral("ii_id2"))->SetValue(Product);
  Lines->Open();
  Form48->ShowModal();
}

void RegisterUnit46Classes()
{
  using F = TForm46;
  RegisterClassInfo<F, TForm>("TForm46")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick);
}
