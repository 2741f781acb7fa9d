// Unit10.cpp: the operation dialog.
#include "app/Unit10.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit22.h"
#include "app/Unit6.h"
#include "app/Unit8.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"


TFormObject<TForm10> Form10("Form10");

TForm10::TForm10(TComponent* AOwner) : TForm(AOwner) {}

TForm10::~TForm10()
{
  if (Form10 == this)
    Form10 = nullptr;
}

void TForm10::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  cb_operation_state = OwnedComponent<TDBLookupComboBox>(this, "cb_operation_state");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  operation_state = OwnedComponent<TADOTable>(this, "operation_state");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  max_num = OwnedComponent<TADOQuery>(this, "max_num");
}

void TForm10::PrepareNewOperation(Integer RouteId)
{
  SetTag(1);
  max_num->Close();
  max_num->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(RouteId);
  max_num->Open();
  Edit1->SetText(max_num->FieldByName(QStringLiteral("orderby"))->AsString());
  Edit2->Clear();
  Edit3->Clear();
  operation_state->Open();
  cb_operation_state->SetKeyValue(-1);
}

void TForm10::FinishNewOperation()
{
  max_num->Close();
  operation_state->Close();
}

void TForm10::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm10::FormActivate(TObject*) { Button1->SetFocus(); }

// A new operation has no norms until it is saved.
void TForm10::FormShow(TObject*) { Button4->SetEnabled(Tag() != 1); }

// The norms grid over the operation the route's list stands on, which is the
// one being changed.
void TForm10::Button4Click(TObject*)
{
  TADOQuery* Operations = DataModule6->operation;
  if (Tag() == 1 || !Operations->Active() || Operations->IsEmpty())
    return;
  TADOTable* Norms = Form22->norm;
  Norms->Close();
  Norms->SetFilter(QStringLiteral("o_id=") + IntToStr(Operations->FieldByName(QStringLiteral("id"))->AsInteger()));
  Norms->SetFilteredValue(true);
  Norms->Open();
  ScopeExit CloseAfter([Norms] { Norms->Close(); });
  Form22->ShowModal();
}

void TForm10::Edit3KeyPress(TObject*, QChar& Key) { NumberBoxKeyPress(Key); }

// The types list in its pick mode; the pick fills the type box and TypeId.
void TForm10::Button3Click(TObject*)
{
  Form8->SetTag(1);
  DataModule6->operation_type->Open();
  Form8->Button1->SetVisible(false);
  Form8->Button3->SetVisible(false);
  Form8->Button2->SetDefault(true);
  Form8->Edit1->SetVisible(true);
  Form8->Edit1->Clear();
  Form8->ShowModal();
  Form8->Button2->SetDefault(false);
  // The search filter stays on the shared list; the menu shows that list
  // without a search box to clear it.
  Form8->Edit1->Clear();
  Form8->Edit1->SetVisible(false);
  DataModule6->operation_type->Close();
}

void TForm10::Refuse(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// An operation without a type or a result would be saved where the route
// never lists it while its price counts in the total: refused, as are
// pasted texts that are not numbers.
void TForm10::Button1Click(TObject*)
{
  const String Filled = QStringLiteral("Все поля должны быть заполнены!");
  if (Trim(Edit1->Text()).isEmpty()) {
    Refuse(Filled);
    return;
  }
  const Variant StateKey = cb_operation_state->KeyValue();
  const bool HasState = !VarIsNull(StateKey) && !VarIsEmpty(StateKey) && StateKey.AsInteger() >= 0;
  if (Trim(Edit2->Text()).isEmpty() || TypeId <= 0 || !HasState) {
    Refuse(Filled);
    return;
  }
  Integer OrderBy = 0;
  // The price goes to the server as its digits: numeric(15,4) holds 11
  // whole digits and 4 decimals, and nothing finer is rounded away.
  String Price;
  if (!BoxWholeNumber(Edit1, "№ по порядку", OrderBy) || !BoxNumber(Edit3, "Цена", Price, 11, 4))
    return;

  // The route dialog holds the route and its product.
  TComponent* Route = FormObject("Form33");
  const Integer ItemId = Route ? Integer(GetOrdProp(Route, QStringLiteral("ItemId"))) : 0;
  const Integer RouteId = Route ? Integer(GetOrdProp(Route, QStringLiteral("RouteId"))) : 0;
  TADOQuery* Operations = DataModule6->operation;
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("INSERT INTO mnf_operation.operation(id_type, id_state, price, id_inventory_items, "
                                  "id_proc_tech, orderby)VALUES(:id_type, :id_state, CAST(:price AS numeric), :id_inventory_items, "
                                  ":id_proc_tech, :orderby)"),
                   {{"id_type", TypeId}, {"id_state", StateKey.AsInteger()}, {"price", Price},
                    {"id_inventory_items", ItemId}, {"id_proc_tech", RouteId}, {"orderby", OrderBy}});
  } else {
    const Variant Id = Operations->FieldByName(QStringLiteral("id"))->AsInteger();
    if (!UpdateRowAsRead(QStringLiteral("mnf_operation.operation"), Id,
                         RowAsRead(Operations, {{"id_type", nullptr}, {"id_state", nullptr}, {"price", nullptr},
                                                {"id_inventory_items", nullptr}, {"orderby", nullptr}}),
                         QStringLiteral("UPDATE mnf_operation.operation SET id_type=:id_type, id_state=:id_state, "
                                        "price=CAST(:price AS numeric), id_inventory_items=:id_inventory_items, "
                                        "orderby=:orderby WHERE id=:id"),
                         {{"id_type", TypeId}, {"id_state", StateKey.AsInteger()}, {"price", Price},
                          {"id_inventory_items", ItemId}, {"orderby", OrderBy}, {"id", Id}}))
      return;
  }
  Operations->Close();
  Operations->Open();
  Close();
}

void RegisterUnit10Classes()
{
  RegisterClassInfo<TForm10, TForm>("TForm10")
    .Handler("FormCreate", &TForm10::FormCreate)
    .Handler("FormActivate", &TForm10::FormActivate)
    .Handler("FormShow", &TForm10::FormShow)
    .Handler("Button4Click", &TForm10::Button4Click)
    .Handler("Edit3KeyPress", &TForm10::Edit3KeyPress)
    .Handler("Button3Click", &TForm10::Button3Click)
    .Handler("Button1Click", &TForm10::Button1Click);
}
