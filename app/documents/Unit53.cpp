// Unit53.cpp: the finished-goods receipt and its posting.
#include "app/documents/Unit53.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit50.h"
#include "app/documents/Unit51.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

#include <cfenv>
#include <cmath>

TFormObject<TForm53> Form53("Form53");

TForm53::TForm53(TComponent* AOwner) : TForm(AOwner) {}

TForm53::~TForm53()
{
  if (Form53 == this)
    Form53 = nullptr;
}

void TForm53::Loaded()
{
  inherited::Loaded();
  BindOwned(this, GroupBox1, "GroupBox1", DBEditEh1, "DBEditEh1", DBEditEh2, "DBEditEh2", DBEditEh3, "DBEditEh3",
            DBGridEh1, "DBGridEh1", DBGridEh2, "DBGridEh2", Panel1, "Panel1", Button1, "Button1", Button2, "Button2",
            Button3, "Button3", Button4, "Button4", DS_app_spec_in, "DS_app_spec_in", DS_spec_in, "DS_spec_in",
            app_spec_in, "app_spec_in", spec_in, "spec_in");
}

void TForm53::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// An order that holds receipt lines is only viewed.
void TForm53::FormActivate(TObject*)
{
  TADOQuery* Orders = Form51->stock_in;
  OrderId = Orders->Active() && !Orders->IsEmpty() ? Orders->FieldByName(QStringLiteral("id"))->AsInteger() : 0;
  spec_in->Close();
  spec_in->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(OrderId);
  spec_in->Open();
  const bool Received = !spec_in->IsEmpty();
  DBGridEh2->SetVisible(Received);
  DBGridEh1->SetVisible(!Received);
  for (TButton* B : {Button1, Button2, Button3})
    B->SetVisible(!Received);
  if (!Received) {
    app_spec_in->Close();
    app_spec_in->Open();
  }
}

void TForm53::FormClose(TObject*, TCloseAction&)
{
  spec_in->Close();
  app_spec_in->Close();
}

// The work cost a line is accepted with: its shift records' pay.
static const char* const AcceptedJobPrice =
  "job_price=coalesce((select sum(s.cena*s.kol_vo) from accounts_dep.smena s where s.i_id=as2.id_ii and "
  "s.id_doc_item=as2.id), 0)";

// Each statement names the state it expects: a line another user changed
// meanwhile is shown as it now stands.
void TForm53::DBGridEh1DblClick(TObject*)
{
  if (!DoubleClickOnCurrentRow(DBGridEh1))
    return;
  if (!app_spec_in->Active() || app_spec_in->IsEmpty())
    return;
  const Integer Id = app_spec_in->FieldByName(QStringLiteral("id"))->AsInteger();
  if (app_spec_in->FieldByName(QStringLiteral("accept_stock"))->AsInteger() == 0)
    ExecuteCommand(QStringLiteral("UPDATE mnf_app.app_spec as2 SET accept_stock=1, %1 where id=:id and "
                                  "accept_stock=0 and state=3")
                     .arg(QString::fromLatin1(AcceptedJobPrice)),
                   {{"id", Id}});
  else
    ExecuteCommand(QStringLiteral("UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=:id and "
                                  "accept_stock=1"),
                   {{"id", Id}});
  ReopenAtRow(app_spec_in);
}

// The listed lines only, each with its work cost as "Принять" gives it.
void TForm53::Button2Click(TObject*)
{
  ExecuteCommand(QStringLiteral("UPDATE mnf_app.app_spec as2 SET accept_stock=1, %1 where as2.state=3 and "
                                "as2.accept_stock=0")
                   .arg(QString::fromLatin1(AcceptedJobPrice)));
  ReopenAtRow(app_spec_in);
}

double RoundTo4(double Value)
{
  const int Mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double Result = std::nearbyint(Value * 10000.0) / 10000.0;
  std::fesetround(Mode);
  return Result;
}

namespace {

// Held to four places, as written: a binary fraction would reach the
// columns with all its digits (92.200000000000003).
struct TReceiptCosts {
  Currency A;    // average unit cost
  Currency AJ;   // average unit work cost
  Currency AM;   // average unit material cost
};

double Number53(TADOQuery* Q, const char* Name)
{
  TField* F = Q->FieldByName(QString::fromLatin1(Name));
  return F->IsNull() ? 0.0 : F->AsFloat();
}

// The product's costs after the line: its stock's averages over every
// warehouse weighed by count against the line's totals.
TReceiptCosts AverageCosts(TDocumentStatements& S, TADOQuery* Line, Integer Product)
{
  std::unique_ptr<TADOQuery> Held = S.Rows(
    "SELECT coalesce(sum(count), 0)::float8 AS c, (sum(price*count) / nullif(sum(count), 0))::float8 AS p, "
    "(sum(job_price*count) / nullif(sum(count), 0))::float8 AS j, "
    "(sum(gds_price*count) / nullif(sum(count), 0))::float8 AS m FROM stk_stocks.stock WHERE id_ii = :id",
    {{"id", Product}});
  const double C = RoundTo4(Number53(Held.get(), "c"));
  const double P = RoundTo4(Number53(Held.get(), "p"));
  const double J = RoundTo4(Number53(Held.get(), "j"));
  const double M = RoundTo4(Number53(Held.get(), "m"));
  const double N = RoundTo4(Number53(Line, "done"));
  const double Jl = RoundTo4(Number53(Line, "job_price"));
  const double Ml = RoundTo4(Number53(Line, "gds_price"));
  const double U = RoundTo4(Number53(Line, "one_price"));
  if (C + N == 0)
    RefuseDocument(QStringLiteral("Количество продукции \"%1\" равно 0, а на складах её нет: приход не выполнен, "
                               "ничего не записано.")
                  .arg(Trim(Line->FieldByName(QStringLiteral("marka"))->AsString())));
  return {Currency(RoundTo4((P * C + U) / (C + N))), Currency(RoundTo4((J * C + Jl) / (C + N))),
          Currency(RoundTo4((M * C + Ml) / (C + N)))};
}

void PostFinishedLine(TDocumentStatements& S, TADOQuery* Line, Integer OrderId, Integer Warehouse)
{
  const Integer Id = Line->FieldByName(QStringLiteral("id"))->AsInteger();
  const Integer Product = Line->FieldByName(QStringLiteral("id_ii"))->AsInteger();
  // Postings of one product take their turns.
  S.Rows("SELECT id FROM cmn_inventory_items.inventory_items WHERE id=:id FOR UPDATE", {{"id", Product}});
  const TReceiptCosts Cost = AverageCosts(S, Line, Product);
  S.Exec("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price, id_app_spec, accept) "
         "SELECT as2.id_ii, :r, ii.id_msm, as2.done, (as2.job_price + as2.gds_price)::t_money, as2.id, true "
         "FROM mnf_app.app_spec as2 JOIN cmn_inventory_items.inventory_items ii ON ii.id = as2.id_ii "
         "WHERE as2.id = :id",
         {{"r", OrderId}, {"id", Id}});
  const bool Here = S.Scalar("SELECT count(id) FROM stk_stocks.stock WHERE id_stock=:w AND id_ii=:id",
                             {{"w", Warehouse}, {"id", Product}})
                      .AsInteger() != 0;
  const bool Painted = Line->FieldByName(QStringLiteral("id_ral"))->AsInteger() > 0;
  if (Here && Painted)
    S.Exec("UPDATE stk_stocks.stock SET count=count+(SELECT done FROM mnf_app.app_spec WHERE id=:line), "
           "gds_price=:am WHERE id_stock=:w AND id_ii=:id",
           {{"line", Id}, {"am", Cost.AM}, {"w", Warehouse}, {"id", Product}});
  else if (Here)
    S.Exec("UPDATE stk_stocks.stock SET count=count+(SELECT done FROM mnf_app.app_spec WHERE id=:line), "
           "price=:a, job_price=:aj, gds_price=:am WHERE id_stock=:w AND id_ii=:id",
           {{"line", Id}, {"a", Cost.A}, {"aj", Cost.AJ}, {"am", Cost.AM}, {"w", Warehouse}, {"id", Product}});
  else
    S.Exec("INSERT INTO stk_stocks.stock (id_stock, id_ii, count, price, job_price, gds_price) "
           "SELECT :w, as2.id_ii, as2.done, :a, :aj, :am FROM mnf_app.app_spec as2 WHERE as2.id = :line",
           {{"w", Warehouse}, {"a", Cost.A}, {"aj", Cost.AJ}, {"am", Cost.AM}, {"line", Id}});
  S.Exec("UPDATE stk_stocks.stock SET price=:a, job_price=:aj, gds_price=:am WHERE id_ii=:id",
         {{"a", Cost.A}, {"aj", Cost.AJ}, {"am", Cost.AM}, {"id", Product}});
  S.Exec("UPDATE cmn_inventory_items.inventory_items set cost_price = :a WHERE id=:id", {{"a", Cost.A}, {"id", Product}});
  S.Exec("UPDATE mnf_app.app_spec SET accept_stock=2, id_stock_in=:r where id=:id", {{"r", OrderId}, {"id", Id}});
  S.Exec("UPDATE accounts_dep.smena SET ok='ok' where id_doc_item=:id", {{"id", Id}});
}

}  // namespace

TDocumentRun PostFinishedGoods(TADOConnection* Db, Integer OrderId)
{
  return RunDocumentAction(Db, QStringLiteral("Приход не выполнен, ничего не записано."), [OrderId](TDocumentStatements& S) {
    const Variant Warehouse =
      S.Scalar("SELECT id_department FROM stk_stocks.stock_in WHERE id = :id FOR UPDATE", {{"id", OrderId}});
    if (VarIsNull(Warehouse))
      RefuseDocument(QStringLiteral("Приходный ордер не найден: его удалили."));
    std::unique_ptr<TADOQuery> Lines = S.Rows(
      "SELECT as2.id, as2.id_ii, as2.done, as2.job_price, as2.gds_price, as2.id_ral, ii.marka, "
      "(as2.job_price + as2.gds_price)::t_money AS one_price FROM mnf_app.app_spec as2 "
      "JOIN cmn_inventory_items.inventory_items ii ON ii.id = as2.id_ii WHERE as2.state = 3 AND as2.accept_stock = 1 "
      "ORDER BY ii.marka, as2.id_app_doc, as2.id FOR UPDATE OF as2",
      {});
    for (Lines->First(); !Lines->Eof(); Lines->Next())
      PostFinishedLine(S, Lines.get(), OrderId, Warehouse.AsInteger());
  });
}

// A refusal keeps the dialog open with the lines as they stand.
void TForm53::Button3Click(TObject*)
{
  const TDocumentRun Run = PostFinishedGoods(DataModule6->ADO_DB, OrderId);
  if (!Run.Written) {
    ReopenAtRow(app_spec_in);
    ShowDocumentStop(Run);
    return;
  }
  if (DataModule6->stock->Active())
    ReopenAtRow(DataModule6->stock);
  TADOQuery* Orders = Form51->stock_in;
  if (Orders->Active()) {
    Orders->Close();
    Orders->Open();
    Orders->Locate(QStringLiteral("id"), OrderId, {});
  }
  if (Form50->stock->Active())
    ReopenAtRow(Form50->stock);
  Close();
}

void TForm53::Button4Click(TObject*) { Close(); }

void RegisterUnit53Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm53;
  RegisterClassInfo<F, TForm>("TForm53")
    .Property("OrderId", &F::OrderId, [](F* Form, Integer V) { Form->OrderId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("FormClose", &F::FormClose)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click);
}
