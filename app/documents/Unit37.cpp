// Unit37.cpp: the list of raw-material receipt orders.
#include "app/documents/Unit37.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit42.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Works on the shared query DataModule6->stock_in, which the opener must have opened; the handlers
// here do nothing on a closed or empty list. Adding and changing go through Form39, whose Tag
// tells it which of the two to do, and the double click and the cell button both lead to
// OpenLines, which runs Form38 over the current order. Form39 and Form38 reopen stock_in
// themselves after a change, so this form does not refresh it.
TFormObject<TForm37> Form37("Form37");

TForm37::TForm37(TComponent* AOwner) : TForm(AOwner) {}

TForm37::~TForm37()
{
  if (Form37 == this)
    Form37 = nullptr;
}

void TForm37::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  cnt_order_in = OwnedComponent<TADOQuery>(this, "cnt_order_in");
}

void TForm37::FormCreate(TObject*) { CommonFormSetup(this); }

static TADOQuery* Orders() { return DataModule6->stock_in; }

// Active is tested first, so IsEmpty is asked only of an open query.
static bool HasOrder() { return Orders()->Active() && !Orders()->IsEmpty(); }

// The header dialog's lists are open only while it is shown; the keys are
// set once they are open, so that the boxes show them.
static void ShowHeaderDialog(const Variant& Supplier, const Variant& Warehouse)
{
  // The guard stands before the two Open calls, so a failure of the second still closes the first.
  ScopeExit CloseLists([] {
    Form39->jur_person->Close();
    Form39->department->Close();
  });
  Form39->jur_person->Open();
  Form39->department->Open();
  Form39->cb_jur_person->SetKeyValue(Supplier);
  Form39->cb_department->SetKeyValue(Warehouse);
  Form39->ShowModal();
}

void TForm37::Button1Click(TObject*)
{
  // Tag 1 makes Form39's Button1Click insert a new order; Tag 0, set by Button2Click below, makes
  // it update the list's current one.
  Form39->SetTag(1);
  Form39->Edit1->Clear();
  Form39->Edit2->Clear();
  Form39->DateTimePicker1->SetDateTime(Date());
  // -1 stands for no choice: Form39 refuses a negative key, so both boxes must be filled before
  // the order can be written.
  ShowHeaderDialog(-1, -1);
}

void TForm37::Button2Click(TObject*)
{
  if (!HasOrder())
    return;
  TADOQuery* O = Orders();
  Form39->SetTag(0);
  Form39->Edit1->SetText(O->FieldByName(QStringLiteral("id"))->AsString());
  Form39->Edit2->SetText(O->FieldByName(QStringLiteral("id_accomp_doc"))->AsString());
  Form39->DateTimePicker1->SetDateTime(O->FieldByName(QStringLiteral("date_in"))->AsDateTime());
  ShowHeaderDialog(O->FieldByName(QStringLiteral("id_jur_pers"))->AsInteger(),
                   O->FieldByName(QStringLiteral("id_department"))->AsInteger());
}

// The statement deletes the order only while none of its lines has accept set, in one step with
// the check. "returning id" gives a row only if the order was really deleted, so an empty result
// means that it stayed.
void DeleteReceiptOrder(TADOQuery* Orders, TADOQuery* PostedLines, const String& Question)
{
  // The order's lines go with it (the schema's cascade).
  DeleteDocumentUnlessTaken(Orders, PostedLines, "id_stock_in", Question,
                            QStringLiteral("delete from stk_stocks.stock_in where id=:id and not exists (select 1 "
                                           "from stk_stocks.spec_in si where si.id_stock_in = :id and si.accept) "
                                           "returning id"),
                            {QStringLiteral("stk_stocks.spec_in"), QStringLiteral("id_stock_in"), QStringLiteral("seen_lines")});
}

void TForm37::Button3Click(TObject*)
{
  DeleteReceiptOrder(Orders(), cnt_order_in,
                     QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?"));
}

void TForm37::Button4Click(TObject*) { Close(); }

void TForm37::OpenLines()
{
  Form38->SetTag(1);
  Form38->OrderId = Orders()->FieldByName(QStringLiteral("id"))->AsInteger();
  TADOQuery* Lines = Form38->spec_in;
  ScopeExit CloseLines([Lines] { Lines->Close(); });
  // Open does nothing on a dataset that is already open, so the query is closed first; otherwise
  // the lines of an earlier order could stay on screen under the new OrderId.
  Lines->Close();
  Lines->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(Form38->OrderId);
  Lines->Open();
  Form38->ShowModal();
}

void TForm37::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (HasOrder())
    OpenLines();
}

// The cell button stands on a row only while the list has one.
void TForm37::DBGridEh1Columns4CellButtons0Click(TObject*, bool& Handled)
{
  Handled = true;
  if (HasOrder())
    OpenLines();
}

void TForm37::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState)
{
  // HasOrder keeps the field from being read while the grid is drawn over a closed or empty list.
  if (HasOrder() && Orders()->FieldByName(QStringLiteral("cnt_accept"))->AsInteger() > 0)
    Background = DraftLineColor;
}

// The direction comes from finding "DESC" anywhere in the current sort, not from the column that
// was sorted. From "date_in DESC, id ASC" a click on column 0 gives "date_in, id ASC", and the
// next click gives the first again. From "jp_caption, date_in DESC" a click on column 1 gives "id
// ASC". Columns 2 to 4 keep "date_in DESC" in both variants, so repeated clicks leave them
// ascending. Any other index returns the sort unchanged.
String ReceiptOrderSort(Integer Index, const String& Current)
{
  const bool Desc = Current.contains(QStringLiteral("DESC"));
  switch (Index) {
  case 0:
    return Desc ? QStringLiteral("date_in, id ASC") : QStringLiteral("date_in DESC, id ASC");
  case 1:
    return Desc ? QStringLiteral("id ASC") : QStringLiteral("id DESC");
  case 2:
    return Desc ? QStringLiteral("id_accomp_doc  ASC, date_in DESC") : QStringLiteral("id_accomp_doc, date_in DESC");
  case 3:
    return Desc ? QStringLiteral("jp_caption ASC, date_in DESC") : QStringLiteral("jp_caption, date_in DESC");
  case 4:
    return Desc ? QStringLiteral("dep_caption ASC, date_in DESC") : QStringLiteral("dep_caption, date_in DESC");
  default:
    return Current;
  }
}

void TForm37::DBGridEh1TitleClick(TColumnEh* Column)
{
  if (!Column || !Orders()->Active())
    return;
  Orders()->SetSort(ReceiptOrderSort(Column->Index(), Orders()->Sort()));
}

void RegisterUnit37Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm37;
  RegisterClassInfo<F, TForm>("TForm37")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("DBGridEh1Columns4CellButtons0Click", &F::DBGridEh1Columns4CellButtons0Click)
    .Handler("DBGridEh1GetCellParams", &F::DBGridEh1GetCellParams)
    .Handler("DBGridEh1TitleClick", &F::DBGridEh1TitleClick);
}
