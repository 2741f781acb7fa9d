// Unit43.cpp: the production request header dialog.
#include "app/documents/Unit43.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit34.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"

TFormObject<TForm43> Form43("Form43");

TForm43::TForm43(TComponent* AOwner) : TForm(AOwner) {}

TForm43::~TForm43()
{
  if (Form43 == this)
    Form43 = nullptr;
}

void TForm43::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  DateTimePicker1 = OwnedComponent<TDateTimePicker>(this, "DateTimePicker1");
  DateTimePicker2 = OwnedComponent<TDateTimePicker>(this, "DateTimePicker2");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
}

// Centred on its owner, as stored.
void TForm43::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm43::Button1Click(TObject*)
{
  if (PersonId == 0 || ContractorId == 0) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  TADOQuery* Requests = DataModule6->app_doc;
  const Variant Made = VarFromDateTime(DateOf(DateTimePicker1->DateTime()));
  const Variant Out = VarFromDateTime(DateOf(DateTimePicker2->DateTime()));
  const bool Added = Tag() == 1;
  if (!Added && (!Requests->Active() || Requests->IsEmpty()))
    return;
  Variant Shown = Added ? Variant() : Requests->FieldByName(QStringLiteral("id"))->Value();
  bool Written = true;
  if (Added)
    Written = RunListWrite(Requests, [&] {
      Shown = ExecuteScalar(QStringLiteral("INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out)"
                                           "VALUES(:jp, :person, CAST(:d_mnf AS date), CAST(:d_out AS date)) "
                                           "RETURNING id"),
                            {{"jp", ContractorId}, {"person", PersonId}, {"d_mnf", Made}, {"d_out", Out}});
    });
  // Changed only over the header as the list showed it.
  else if (!UpdateRowAsRead(QStringLiteral("mnf_app.app_doc"), Shown,
                            RowAsRead(Requests, {{"id_jur_person", "id_jp"}, {"id_person", nullptr},
                                                 {"d_mnf", nullptr}, {"d_out", nullptr}}),
                            QStringLiteral("UPDATE mnf_app.app_doc SET id_jur_person=:jp, id_person=:person, "
                                           "d_mnf=CAST(:d_mnf AS date), d_out=CAST(:d_out AS date) where id=:id"),
                            {{"jp", ContractorId}, {"person", PersonId}, {"d_mnf", Made}, {"d_out", Out}, {"id", Shown}}))
    return;
  // Not known to be written: the clerk checks the list before a second try.
  if (!Written) {
    Close();
    return;
  }
  Requests->Close();
  Requests->Open();
  // The list stands on the request just written.
  Requests->Locate(QStringLiteral("id"), Shown, {});
  Close();
}

// A reference list in pick mode 43: its add and delete buttons hidden,
// "Выбрать" the default, the search box shown empty. The menu command that
// opens the list next shows its buttons again.
static void PickForHeader(TCustomForm* List, TButton* Add, TButton* Choose, TButton* Delete, TEdit* Search,
                          TDataSet* Rows)
{
  ScopeExit CloseRows([&] { Rows->Close(); });
  List->SetTag(43);
  Rows->Open();
  Choose->SetCaption(QStringLiteral("Выбрать"));
  Choose->SetDefault(true);
  Choose->SetVisible(true);
  Add->SetVisible(false);
  Delete->SetVisible(false);
  Search->SetVisible(true);
  Search->Clear();
  List->ShowModal();
}

void TForm43::Button5Click(TObject*)
{
  PickForHeader(Form5, Form5->Button1, Form5->Button2, Form5->Button3, Form5->Edit1, DataModule6->workers);
}

void TForm43::Button3Click(TObject*)
{
  PickForHeader(Form34, Form34->Button1, Form34->Button2, Form34->Button3, Form34->Edit1, DataModule6->jur_person);
}

void RegisterUnit43Classes()
{
  using F = TForm43;
  // The lists of the reference books write the contractor under its older
  // name as well.
  RegisterClassInfo<F, TForm>("TForm43")
    .Property("PersonId", &F::PersonId, [](F* Form, Integer V) { Form->PersonId = V; })
    .Property("ContractorId", &F::ContractorId, [](F* Form, Integer V) { Form->ContractorId = V; })
    .Property("JurPersonId", &F::ContractorId, [](F* Form, Integer V) { Form->ContractorId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button5Click", &F::Button5Click);
}
