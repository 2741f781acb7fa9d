// Unit67.cpp: the shipment-request list.
#include "app/documents/Unit67.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit68.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"

// Shows the shipment requests while the form is active: the query is opened on activation and
// closed with the form. Button1Click empties Form68, runs it modally and then reloads the list.
TFormObject<TForm67> Form67("Form67");

TForm67::TForm67(TComponent* AOwner) : TForm(AOwner) {}

TForm67::~TForm67()
{
  if (Form67 == this)
    Form67 = nullptr;
}

void TForm67::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  stock_out = OwnedComponent<TADOQuery>(this, "stock_out");
}

void TForm67::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm67::FormActivate(TObject*) { stock_out->Open(); }

void TForm67::FormClose(TObject*, TCloseAction&) { stock_out->Close(); }

void TForm67::Button1Click(TObject*)
{
  // The dialog object is used again for each request. A RequestId left from the last one would
  // pass its check for a chosen request, so the ids are cleared with the boxes.
  Form68->SetTag(1);
  Form68->RequestId = 0;
  Form68->ContractorId = 0;
  for (TEdit* Box : {Form68->Edit1, Form68->Edit2, Form68->Edit3, Form68->Edit4})
    Box->Clear();
  Form68->DateT->SetDateTime(Now());
  Form68->ShowModal();
  stock_out->Close();
  stock_out->Open();
}

void RegisterUnit67Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm67;
  RegisterClassInfo<F, TForm>("TForm67")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("FormClose", &F::FormClose)
    .Handler("Button1Click", &F::Button1Click);
}
