// Unit68.cpp: the shipment-request dialog.
#include "app/documents/Unit68.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

// Writes one shipment request for a production request chosen elsewhere. Button6Click borrows
// Form41 as a picker, and the choice comes back through the registered RequestId and ContractorId
// properties. Button1Click checks that a request was chosen and inserts the row. The caller resets
// ids, boxes and date before showing the dialog, as nothing here clears them.
TFormObject<TForm68> Form68("Form68");

TForm68::TForm68(TComponent* AOwner) : TForm(AOwner) {}

TForm68::~TForm68()
{
  if (Form68 == this)
    Form68 = nullptr;
}

void TForm68::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Edit4 = OwnedComponent<TEdit>(this, "Edit4");
  Button6 = OwnedComponent<TButton>(this, "Button6");
  DateT = OwnedComponent<TDateTimePicker>(this, "DateT");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
}

void TForm68::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The ids come from the chosen request, the date as a date value: nothing
// typed reaches the statement.
void TForm68::Button1Click(TObject*)
{
  // Edit3 is left out of the check because it stays empty. RequestId is tested besides the texts,
  // since it is the value that gets stored.
  if (Trim(Edit1->Text()).isEmpty() || Trim(Edit2->Text()).isEmpty() || Trim(Edit4->Text()).isEmpty() ||
      RequestId == 0) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The cast keeps the day alone, whatever time the date value might carry.
  ExecuteCommand(QStringLiteral("INSERT INTO stk_stocks.stock_out(id_app_doc, id_jur_pers, id_accomp_doc, date_out)"
                                "VALUES(:id_app_doc, :id_jur_pers, '0', CAST(:date_out AS date))"),
                 {{"id_app_doc", RequestId}, {"id_jur_pers", ContractorId}, {"date_out", Variant(DateT->Date())}});
  Close();
}

// The marketing request list in its pick mode; its buttons are put back
// whichever way it closes.
void TForm68::Button6Click(TObject*)
{
  auto* Requests = dynamic_cast<TCustomForm*>(FormObject("Form41"));
  // A form already on screen cannot be shown modally, and changing its buttons would disturb the
  // user working in it.
  if (!Requests || Requests->Showing())
    return;
  TADOQuery* Headers = DataModule6->app_doc;
  auto* Pick = OwnedComponent<TButton>(Requests, "Button1");
  TControl* Change = OwnedComponent<TControl>(Requests, "Button2");
  TControl* Delete = OwnedComponent<TControl>(Requests, "Button3");
  // Set up before the first change, so the buttons come back even if Open or ShowModal throws. It
  // captures the pointers by reference, so they must be declared above it.
  ScopeExit Restore([&] {
    Change->SetVisible(true);
    Delete->SetVisible(true);
    Pick->SetCaption(QStringLiteral("Добавить"));
    Headers->Close();
  });
  Headers->Open();
  Change->SetVisible(false);
  Delete->SetVisible(false);
  Pick->SetCaption(QStringLiteral("Выбрать"));
  Requests->SetTag(68);
  Requests->ShowModal();
}

void RegisterUnit68Classes()
{
  using F = TForm68;
  RegisterClassInfo<F, TForm>("TForm68")
    .Property("RequestId", &F::RequestId, [](F* Form, Integer V) { Form->RequestId = V; })
    .Property("ContractorId", &F::ContractorId, [](F* Form, Integer V) { Form->ContractorId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button6Click", &F::Button6Click);
}
