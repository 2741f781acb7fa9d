// Unit36.cpp: the raw-material stock list.
#include "app/documents/Unit36.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit47.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Two buttons each open a child list as a modal dialog over a query owned by the shared
// DataModule6. The handler opens the query just before ShowModal, and a ScopeExit closes it when
// the call returns, so the child forms rely on their opener for data. The names given at
// registration tie the handlers to the form's events.
TFormObject<TForm36> Form36("Form36");

TForm36::TForm36(TComponent* AOwner) : TForm(AOwner) {}

TForm36::~TForm36()
{
  if (Form36 == this)
    Form36 = nullptr;
}

void TForm36::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
}

void TForm36::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm36::Button1Click(TObject*)
{
  Form37->SetTag(0);
  TADOQuery* Orders = DataModule6->stock_in;
  // Set up before Open, so that the query is also closed if Open, SetSort or the dialog leaves by
  // an exception.
  ScopeExit CloseOrders([Orders] { Orders->Close(); });
  Orders->Open();
  Orders->SetSort(QStringLiteral("date_in DESC"));
  Form37->Button1->SetVisible(true);
  Form37->Button3->SetVisible(true);
  Form37->ShowModal();
}

void TForm36::Button3Click(TObject*)
{
  Form47->SetTag(0);
  TADOQuery* Issues = DataModule6->spec_out;
  ScopeExit CloseIssues([Issues] { Issues->Close(); });
  Issues->Open();
  Form47->Button1->SetVisible(true);
  Form47->ShowModal();
}

void TForm36::Button4Click(TObject*) { Close(); }

void RegisterUnit36Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm36;
  RegisterClassInfo<F, TForm>("TForm36")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click);
}
