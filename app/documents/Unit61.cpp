// Unit61.cpp: the purchase-request header dialog.
#include "app/documents/Unit61.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit60.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"

// Edits the header of a purchase request as a modal dialog over the request list of Form60. The
// caller sets Tag before showing it: 1 inserts a new request, and another value updates the row
// current in that list. What is saved are the ids in PersonId and ContractorId, while the two text
// boxes only show captions, so whoever fills a box must set its id as well.
TFormObject<TForm61> Form61("Form61");

TForm61::TForm61(TComponent* AOwner) : TForm(AOwner) {}

TForm61::~TForm61()
{
  if (Form61 == this)
    Form61 = nullptr;
}

void TForm61::Loaded()
{
  // The component members start as nullptr and are filled only here, so nothing may touch the
  // edits or the date picker before this has run.
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  DateTimePicker1 = OwnedComponent<TDateTimePicker>(this, "DateTimePicker1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
}

void TForm61::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The delivery date goes to the server as a date value, whatever the
// server's date style.
void TForm61::Button1Click(TObject*)
{
  // The ids are tested, not the visible texts: PersonId 4 with ContractorId 0 stops here, before
  // either statement runs, even if the supplier box holds a name.
  if (PersonId == 0 || ContractorId == 0) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  const Variant Delivery = DateTimePicker1->Date();
  TADOQuery* Requests = Form60->purchase_doc;
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("INSERT INTO stk_purchase.purchase_doc( id_jur_person, id_person, d_in)"
                                  "VALUES(:id_jur_person, :id_person, CAST(:d_in AS date))"),
                   {{"id_jur_person", ContractorId}, {"id_person", PersonId}, {"d_in", Delivery}});
  } else {
    // The target is the list's current row, so the cursor must still stand on the request the
    // dialog was filled from.
    if (!Requests->Active() || Requests->IsEmpty())
      return;
    const Variant Id = Requests->FieldByName(QStringLiteral("id"))->AsInteger();
    // A false result returns before the reopening and Close, so the dialog stays up with the
    // entered values.
    if (!UpdateRowAsRead(QStringLiteral("stk_purchase.purchase_doc"), Id,
                         RowAsRead(Requests, {{"id_jur_person", nullptr}, {"id_person", nullptr}, {"d_in", nullptr}}),
                         QStringLiteral("UPDATE stk_purchase.purchase_doc SET id_jur_person=:id_jur_person, "
                                        "id_person=:id_person, d_in=CAST(:d_in AS date) where id=:id"),
                         {{"id_jur_person", ContractorId}, {"id_person", PersonId}, {"d_in", Delivery}, {"id", Id}}))
      return;
  }
  // Reached after an insert as well as an update; a list that is closed stays closed.
  if (Requests->Active())
    ReopenAtRow(Requests);
  Close();
}

// Nothing is read after the call because the pick arrives through the published properties
// registered below.
void TForm61::Button3Click(TObject*) { ShowBookToPick("Form34", 61, DataModule6->jur_person); }

void TForm61::Button5Click(TObject*) { ShowBookToPick("Form5", 61, DataModule6->workers); }

void RegisterUnit61Classes()
{
  using F = TForm61;
  // Shared by two property names, so a pick written under either one lands in the single field
  // that Button1Click checks and saves.
  auto SetContractor = [](F* Form, Integer V) { Form->ContractorId = V; };
  RegisterClassInfo<F, TForm>("TForm61")
    .Property("PersonId", &F::PersonId, [](F* Form, Integer V) { Form->PersonId = V; })
    .Property("ContractorId", &F::ContractorId, SetContractor)
    // The contractors list writes a request header's supplier under this name.
    .Property("JurPersonId", &F::ContractorId, SetContractor)
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button5Click", &F::Button5Click);
}
