// Unit50.cpp: the finished-goods stock list.
#include "app/documents/Unit50.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit51.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Shows the stock list and opens the order list modally over it; the global Form50 also lets
// Unit53 read the stock query again after a posting, if it is open.
TFormObject<TForm50> Form50("Form50");

TForm50::TForm50(TComponent* AOwner) : TForm(AOwner) {}

TForm50::~TForm50()
{
  // Tested first, so that destroying some other instance leaves the global alone.
  if (Form50 == this)
    Form50 = nullptr;
}

void TForm50::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, Edit1, "Edit1", stock, "stock");
}

void TForm50::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm50::Button1Click(TObject*)
{
  Form51->SetTag(0);
  TADOQuery* Orders = Form51->stock_in;
  // Set before Open, so the orders are closed again once the dialog ends, and also when opening or
  // showing it throws.
  ScopeExit CloseOrders([Orders] { Orders->Close(); });
  Orders->Open();
  Form51->Button1->SetVisible(true);
  Form51->Button3->SetVisible(true);
  Form51->ShowModal();
}

void TForm50::Button4Click(TObject*) { Close(); }

void RegisterUnit50Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm50;
  RegisterClassInfo<F, TForm>("TForm50")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button4Click", &F::Button4Click);
}
