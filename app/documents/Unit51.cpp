// Unit51.cpp: the list of finished-goods receipt orders.
#include "app/documents/Unit51.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Lists receipt orders from stock_in, which its caller Unit50 opens before showing the form and
// closes afterwards. Adding runs Form54 and then reads the list again. A double click or the cell
// button leads to Form53, which takes its order from the current row of stock_in.
TFormObject<TForm51> Form51("Form51");

TForm51::TForm51(TComponent* AOwner) : TForm(AOwner) {}

TForm51::~TForm51()
{
  if (Form51 == this)
    Form51 = nullptr;
}

void TForm51::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, stock_in, "stock_in", cnt_order_in, "cnt_order_in");
}

void TForm51::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The new order comes first in the list.
void TForm51::Button1Click(TObject*)
{
  Form54->SetTag(1);
  {
    // Its block ends before the order list is read again, so both lookup queries are closed by
    // then, however the dialog ended.
    ScopeExit CloseLists([] {
      Form54->dep_in->Close();
      Form54->dep_from->Close();
    });
    Form54->dep_from->Open();
    Form54->dep_in->Open();
    Form54->ShowModal();
  }
  // Form54 inserts with a command of its own, not through stock_in, so the new row appears only
  // after reopening.
  stock_in->Close();
  stock_in->Open();
}

void TForm51::Button3Click(TObject*) { DeleteReceiptOrder(stock_in, cnt_order_in, QStringLiteral("Удалить заявку?")); }

void TForm51::Button4Click(TObject*) { Close(); }

void TForm51::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  Form53->SetTag(1);
  // Without a current row Form53 would activate with order 0.
  if (stock_in->Active() && !stock_in->IsEmpty())
    Form53->ShowModal();
}

void TForm51::DBGridEh1Columns4CellButtons0Click(TObject* Sender, bool& Handled)
{
  // The button takes the double click's path, its row test included.
  Handled = true;
  DBGridEh1DblClick(Sender);
}

void RegisterUnit51Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm51;
  RegisterClassInfo<F, TForm>("TForm51")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1Columns4CellButtons0Click", &F::DBGridEh1Columns4CellButtons0Click);
}
