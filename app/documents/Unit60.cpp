// Unit60.cpp: the purchase-request list.
#include "app/documents/Unit60.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit61.h"
#include "app/documents/Unit62.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

TFormObject<TForm60> Form60("Form60");

TForm60::TForm60(TComponent* AOwner) : TForm(AOwner) {}

TForm60::~TForm60()
{
  if (Form60 == this)
    Form60 = nullptr;
}

void TForm60::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  purchase_doc = OwnedComponent<TADOQuery>(this, "purchase_doc");
}

void TForm60::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The executor and the supplier stay as the dialog last held them.
void TForm60::Button1Click(TObject*)
{
  Form61->SetTag(1);
  Form61->DateTimePicker1->SetDateTime(Now() + 1);
  Form61->ShowModal();
}

void TForm60::Button2Click(TObject*)
{
  if (!purchase_doc->Active() || purchase_doc->IsEmpty())
    return;
  Form61->SetTag(0);
  Form61->DateTimePicker1->SetDateTime(purchase_doc->FieldByName(QStringLiteral("d_in"))->AsDateTime());
  Form61->Edit2->SetText(Trim(purchase_doc->FieldByName(QStringLiteral("s_person_caption"))->AsString()));
  Form61->Edit1->SetText(Trim(purchase_doc->FieldByName(QStringLiteral("s_jp_caption"))->AsString()));
  Form61->PersonId = purchase_doc->FieldByName(QStringLiteral("id_person"))->AsInteger();
  Form61->ContractorId = purchase_doc->FieldByName(QStringLiteral("id_jur_person"))->AsInteger();
  Form61->ShowModal();
}

// A request whose lines are being bought or already received keeps them:
// the receipt orders and the stock refer to those lines. The lines go with
// their request in one transaction, so a refusal of the server leaves both.
void TForm60::Button3Click(TObject*)
{
  if (!purchase_doc->Active() || purchase_doc->IsEmpty())
    return;
  const TListPlace Place = ListPlace(purchase_doc);
  const Integer Id = purchase_doc->FieldByName(QStringLiteral("id"))->AsInteger();
  ScopeExit Back([&] {
    if (!purchase_doc->IsEmpty())
      ReturnToPlace(purchase_doc, Place);
  });
  if (Application->MessageBox(QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"),
                              QStringLiteral("Удаление"), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Only lines still drawn up go; a line in purchase or on the stock
  // keeps the request with all its lines (the delete undone).
  DeleteRowAsRead(
    purchase_doc, QStringLiteral("delete from stk_purchase.purchase_doc where id=:id"),
    [&] {
      // The lines are held as the list showed them: each must go.
      const Int64 Lines =
        ExecuteScalar(QStringLiteral("select count(*) from stk_purchase.purchase_spec where id_purchase_doc=:id"),
                      {{"id", Id}})
          .AsInt64();
      if (ExecuteCount(DataModule6->cmd_all,
                       QStringLiteral("delete from stk_purchase.purchase_spec where id_purchase_doc=:id and state=0"),
                       {{"id", Id}}) != Lines)
        return Int64(0);
      return ExecuteCount(DataModule6->cmd_all, QStringLiteral("delete from stk_purchase.purchase_doc where id=:id"),
                          {{"id", Id}});
    },
    QStringLiteral("Невозможно удалить заявку: в ней есть строки в закупке или на складе!"),
    {{QStringLiteral("stk_purchase.purchase_spec"), QStringLiteral("id_purchase_doc"), QStringLiteral("seen_lines")}});
  purchase_doc->Close();
  purchase_doc->Open();
}

void TForm60::Button4Click(TObject*) { Close(); }

void TForm60::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (!purchase_doc->Active() || purchase_doc->IsEmpty())
    return;
  Form62->SetTag(1);
  Form62->PurchaseDocId = purchase_doc->FieldByName(QStringLiteral("id"))->AsInteger();
  TADOQuery* Lines = Form62->purchase_spec;
  Lines->Close();
  Lines->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(Form62->PurchaseDocId);
  Lines->Open();
  ScopeExit CloseLines([Lines] { Lines->Close(); });
  Form62->ShowModal();
}

void TForm60::DBGridEh1Columns5EditButtonClick(TObject* Sender, bool& Handled)
{
  Handled = true;
  DBGridEh1DblClick(Sender);
}

// The supplier of the request under the cursor, chosen in the contractors
// list; an automatically raised request gets its supplier this way.
void TForm60::DBGridEh1Columns2CellButtons0Click(TObject*, bool& Handled)
{
  Handled = true;
  if (!purchase_doc->Active() || purchase_doc->IsEmpty())
    return;
  ShowBookToPick("Form34", 60, DataModule6->jur_person);
}

void RegisterUnit60Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm60;
  RegisterClassInfo<F, TForm>("TForm60")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1Columns5EditButtonClick", &F::DBGridEh1Columns5EditButtonClick)
    .Handler("DBGridEh1Columns2CellButtons0Click", &F::DBGridEh1Columns2CellButtons0Click);
}
