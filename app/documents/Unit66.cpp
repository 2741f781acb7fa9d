// Unit66.cpp: the price dialog of a purchase line.
#include "app/documents/Unit66.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit62.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"

// Changes the price of the purchase line under the cursor in Form62's list. Button1Click checks
// the typed price, takes the line's id and its values as shown from Form62->purchase_spec, and
// hands both to UpdateRowAsRead. The list must therefore still stand on the intended row when the
// button is pressed. After a successful update the list is reopened and the dialog closes.
TFormObject<TForm66> Form66("Form66");

TForm66::TForm66(TComponent* AOwner) : TForm(AOwner) {}

TForm66::~TForm66()
{
  if (Form66 == this)
    Form66 = nullptr;
}

void TForm66::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
}

void TForm66::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm66::Edit1KeyPress(TObject*, QChar& Key) { DecimalCommaKeyPress(Key); }

// A price of 0 would only make the line refuse every toggle afterwards, so
// it is refused here like an empty one. A line received meanwhile keeps its
// price.
void TForm66::Button1Click(TObject*)
{
  String Price;
  // A blank box skips the conversion, so that blank and 0 end in the same message below.
  if (!Trim(Edit1->Text()).isEmpty() && !BoxNumber(Edit1, "Цена", Price))
    return;
  if (Trim(Edit1->Text()).isEmpty() || !AboveZero(Price)) {
    Application->MessageBox(QStringLiteral("Цена не может быть 0"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    Edit1->SetFocus();
    return;
  }
  TADOQuery* Lines = Form62->purchase_spec;
  if (!Lines->Active() || Lines->IsEmpty())
    return;
  const Variant Id = Lines->FieldByName(QStringLiteral("id"))->AsInteger();
  // State 2 is PurchaseReceived. When the update is not made, the dialog stays open and the list
  // is not reopened here.
  if (!UpdateRowAsRead(QStringLiteral("stk_purchase.purchase_spec"), Id,
                       RowAsRead(Lines, {{"gds_price", nullptr}, {"state", nullptr}}),
                       QStringLiteral("UPDATE stk_purchase.purchase_spec SET gds_price=CAST(:gds_price AS numeric) "
                                      "where id=:id and state<>2"),
                       {{"gds_price", Price}, {"id", Id}}))
    return;
  ReopenAtRow(Lines);
  Close();
}

void RegisterUnit66Classes()
{
  using F = TForm66;
  RegisterClassInfo<F, TForm>("TForm66")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Edit1KeyPress", &F::Edit1KeyPress)
    .Handler("Button1Click", &F::Button1Click);
}
