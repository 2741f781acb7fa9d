// Unit41.cpp: the marketing list of production requests.
#include "app/documents/Unit41.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit43.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

// Lists the requests of the shared query DataModule6->app_doc and serves two purposes, told apart
// by Tag. With Tag 68 it is a picker: Button1 or a double click copies the current request into
// Form68 and closes the list. With another Tag, Button1 and Button2 open Form43 to add or change a
// request, and a double click opens its lines in Form42. Tag is read at each click, so the opener
// must set it before the form is shown.
TFormObject<TForm41> Form41("Form41");

TForm41::TForm41(TComponent* AOwner) : TForm(AOwner) {}

TForm41::~TForm41()
{
  if (Form41 == this)
    Form41 = nullptr;
}

void TForm41::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  cnt_order_in = OwnedComponent<TADOQuery>(this, "cnt_order_in");
}

void TForm41::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

static TADOQuery* Requests() { return DataModule6->app_doc; }

static bool HasRequest() { return Requests()->Active() && !Requests()->IsEmpty(); }

// The shipment-request dialog takes the current request, its customer,
// executor and shipment date.
void TForm41::PickForShipment()
{
  // Form68 is looked up by name and its properties are set by name, so this unit needs no header
  // of that form. The names below must match what Form68 registers and owns. If the form is not
  // there or no request is current, nothing is copied and the list stays open.
  TComponent* Shipment = FormObject("Form68");
  if (!Shipment || !HasRequest())
    return;
  TADOQuery* R = Requests();
  SetOrdProp(Shipment, QStringLiteral("RequestId"), R->FieldByName(QStringLiteral("id"))->AsInteger());
  SetOrdProp(Shipment, QStringLiteral("ContractorId"), R->FieldByName(QStringLiteral("id_jur_person"))->AsInteger());
  OwnedComponent<TEdit>(Shipment, "Edit2")->SetText(R->FieldByName(QStringLiteral("s_person_caption"))->AsString());
  OwnedComponent<TEdit>(Shipment, "Edit1")->SetText(R->FieldByName(QStringLiteral("s_jp_caption"))->AsString());
  OwnedComponent<TEdit>(Shipment, "Edit4")->SetText(R->FieldByName(QStringLiteral("id"))->AsString());
  OwnedComponent<TDateTimePicker>(Shipment, "DateT")
    ->SetDateTime(R->FieldByName(QStringLiteral("d_out"))->AsDateTime());
  if (TComponent* Shipments = FormObject("Form67")) {
    auto* List = OwnedComponent<TDataSet>(Shipments, "stock_out");
    // Closing and opening makes the dataset run its query again; Open alone would do nothing if it
    // were already open.
    List->Close();
    List->Open();
  }
  Close();
}

void TForm41::Button1Click(TObject*)
{
  // In pick mode the same button chooses the current request, and Form43 is not opened.
  if (Tag() == 68) {
    PickForShipment();
    return;
  }
  Form43->SetTag(1);
  Form43->DateTimePicker1->SetDateTime(Now());
  Form43->DateTimePicker2->SetDateTime(Now());
  Form43->ShowModal();
}

void TForm41::Button2Click(TObject*)
{
  if (!HasRequest())
    return;
  TADOQuery* R = Requests();
  // Tag 0 marks a change and Tag 1, in Button1Click, a new request. The captions are for display
  // and the ids go separately, so the two must come from the same current row.
  Form43->SetTag(0);
  Form43->DateTimePicker1->SetDateTime(R->FieldByName(QStringLiteral("d_mnf"))->AsDateTime());
  Form43->DateTimePicker2->SetDateTime(R->FieldByName(QStringLiteral("d_out"))->AsDateTime());
  Form43->Edit2->SetText(Trim(R->FieldByName(QStringLiteral("s_person_caption"))->AsString()));
  Form43->Edit1->SetText(Trim(R->FieldByName(QStringLiteral("s_jp_caption"))->AsString()));
  Form43->PersonId = R->FieldByName(QStringLiteral("id_person"))->AsInteger();
  Form43->ContractorId = R->FieldByName(QStringLiteral("id_jp"))->AsInteger();
  Form43->ShowModal();
}

// The delete itself checks the lines again: a line that production took up
// after the question keeps its request.
void TForm41::Button3Click(TObject*)
{
  // A line with state 0 does not hold the request; one with another state does. With lines in
  // states 0, 0 and 2 the subquery finds the third, the delete touches no row and "returning id"
  // gives nothing back, which shows that the request stayed.
  DeleteDocumentUnlessTaken(Requests(), cnt_order_in, "id_app_doc",
                            QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"),
                            QStringLiteral("delete from mnf_app.app_doc where id=:id and not exists (select 1 from "
                                           "mnf_app.app_spec as2 where as2.id_app_doc = :id and as2.state != 0) "
                                           "returning id"),
                            {QStringLiteral("mnf_app.app_spec"), QStringLiteral("id_app_doc"), QStringLiteral("seen_lines")});
}

void TForm41::Button4Click(TObject*) { Close(); }

void TForm41::OpenRequestLines()
{
  if (!HasRequest())
    return;
  // The key is stored twice: in RequestId for Form42's own use and in the query parameter below,
  // which selects the lines shown. Both must name the same request.
  Form42->RequestId = Requests()->FieldByName(QStringLiteral("id"))->AsInteger();
  Form42->SetTag(0);
  TADOQuery* Lines = Form42->app_spec;
  ScopeExit CloseLines([Lines] { Lines->Close(); });
  // The query must be closed before the new parameter is set, as Open on an already open dataset
  // would keep the rows of the earlier request.
  Lines->Close();
  Lines->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(Form42->RequestId);
  Lines->Open();
  Form42->ShowModal();
}

// In pick mode the row is the choice; otherwise its lines are shown.
void TForm41::DBGridEh1DblClick(TObject* Sender)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (Tag() == 68)
    Button1Click(Sender);
  else
    OpenRequestLines();
}

void TForm41::DBGridEh1Columns6CellButtons0Click(TObject* Sender, bool& Handled)
{
  // Handled is set before anything else, so it holds however the call below ends. Going through
  // the double-click handler gives the button the same row check and the same choice by Tag.
  Handled = true;
  DBGridEh1DblClick(Sender);
}

void RegisterUnit41Classes()
{
  using F = TForm41;
  RegisterClassInfo<F, TForm>("TForm41")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1Columns6CellButtons0Click", &F::DBGridEh1Columns6CellButtons0Click);
}
