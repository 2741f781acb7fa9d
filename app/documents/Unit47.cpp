// Unit47.cpp: the issue lines and the issue of material to production.
#include "app/documents/Unit47.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit57.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Issues material to production and changes the warehouse an issue line is issued from. The form's
// handlers work on the data module's shared spec_out list, while the two document functions do
// their work on the server, each in one transaction. Both compare the row with the snapshot the
// caller took of it and stop through RefuseDocument, which throws, so a stop undoes what was
// written before it. The outcome comes back as a TDocumentRun, which the issue button passes to
// ShowDocumentStop to reread the list and show the message.
TFormObject<TForm47> Form47("Form47");

TForm47::TForm47(TComponent* AOwner) : TForm(AOwner) {}

TForm47::~TForm47()
{
  if (Form47 == this)
    Form47 = nullptr;
}

void TForm47::Loaded()
{
  inherited::Loaded();
  BindOwned(this, DBGridEh1, "DBGridEh1", Panel1, "Panel1", Button1, "Button1", Button4, "Button4", DataSource1,
            "DataSource1");
}

void TForm47::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm47::FormClose(TObject*, TCloseAction&)
{
  // spec_out belongs to the data module and outlives the form, so the filter is dropped here and
  // does not carry over to the next opening.
  DataModule6->spec_out->SetFilteredValue(false);
  DataModule6->spec_out->Close();
}

static TADOQuery* IssueLines() { return DataModule6->spec_out; }

// A closed list counts as having no line, so the handlers may read the current row's fields once
// this is true.
static bool HasIssueLine() { return IssueLines()->Active() && !IssueLines()->IsEmpty(); }

static const char* const NoWarehouse = "Необходимо указать склад отгрузки ТМЦ!";

TDocumentRun IssueToProduction(TADOConnection* Db, Integer IssueLineId, const TRowAsRead& Seen)
{
  return RunDocumentAction(Db, QStringLiteral("ТМЦ не отпущены в производство, ничего не записано."),
                           [Db, IssueLineId, &Seen](TDocumentStatements& S) {
    // The request line is locked: two clients issuing it take turns, and the
    // second finds it issued.
    std::unique_ptr<TADOQuery> Line = S.Rows(
      "SELECT so.accept, so.id_stock_out, so.id_app_spec, ii.id_nom, as1.id_ral, as1.state FROM stk_stocks.spec_out so "
      "JOIN cmn_inventory_items.inventory_items ii ON ii.id = so.id_gds "
      "JOIN mnf_app.app_spec as1 ON as1.id = so.id_app_spec WHERE so.id = :id FOR UPDATE OF as1",
      {{"id", IssueLineId}});
    // Gone, issued or moved on by another user meanwhile.
    if (Line->IsEmpty() || FieldFlag(Line->FieldByName(QStringLiteral("accept"))) ||
        Line->FieldByName(QStringLiteral("state"))->AsInteger() != 1)
      RefuseDocument(RowMovedOnText());
    // Issued only as the list showed the line.
    TRowAsRead Now;
    if (LockRowAsShown(Db, QStringLiteral("stk_stocks.spec_out"), IssueLineId, Seen, Now) != TRowNow::AsRead)
      RefuseDocument(RowMovedOnText());
    // The empty text makes a stop without a message: nothing is written and ShowDocumentStop shows
    // no box.
    if (Line->FieldByName(QStringLiteral("id_nom"))->AsInteger() == 7)
      RefuseDocument(String());
    if (Line->FieldByName(QStringLiteral("id_stock_out"))->AsInteger() == 0)
      RefuseDocument(NoWarehouse);
    // From here the work is keyed by the request line, not by the issue line: a request line can
    // have several issue lines, such as material and paint, and they go out together.
    const Integer L = Line->FieldByName(QStringLiteral("id_app_spec"))->AsInteger();
    // The paint issue line of this very request line.
    if (Line->FieldByName(QStringLiteral("id_ral"))->AsInteger() > 0) {
      // With several paint lines the lowest id decides. Scalar gives Null when the paint has no
      // issue line, which the next check treats like warehouse 0.
      const Variant PaintWarehouse =
        S.Scalar("SELECT so.id_stock_out FROM stk_stocks.spec_out so, mnf_app.app_spec as2 "
                 "WHERE so.id_gds = as2.id_ral AND as2.id = so.id_app_spec AND so.id_app_spec = :l ORDER BY so.id "
                 "LIMIT 1",
                 {{"l", L}});
      if (VarIsNull(PaintWarehouse) || PaintWarehouse.AsInteger() == 0)
        RefuseDocument("Необходимо указать склад отгрузки для краски!");
    }
    // Every issue line of the request line is issued with it.
    if (S.Scalar("SELECT count(*) FROM stk_stocks.spec_out WHERE id_app_spec = :l AND id_stock_out = 0", {{"l", L}})
          .AsInteger() > 0)
      RefuseDocument(NoWarehouse);
    // One row is inserted per operation of the route that line_route gives, with the request
    // line's quantity and done at 0. RETURNING turns the insert into a query, so an empty result
    // shows that nothing was inserted.
    std::unique_ptr<TADOQuery> Operations = S.Rows(
      "INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby) "
      "SELECT as1.id, pt.id, o.id, 0, as1.cnt, o.orderby "
      "FROM mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii, "
      "mnf_operation.operation o, mnf_operation.operation_type ot "
      "WHERE as1.id_ii = ii.id AND as1.state = 1 AND pt.id = mnf_proc_tech.line_route(as1.id) "
      "AND o.id_proc_tech = pt.id "
      "AND o.id_type = ot.id AND as1.id = :l ORDER BY o.orderby, o.id RETURNING id",
      {{"l", L}});
    // Without operations there would be nothing to work off in state 2, so the line stays in state
    // 1.
    if (Operations->IsEmpty())
      RefuseDocument("Нет опреаций!");
    // Every issue line of the request line, as many as it has now.
    const Integer IssueLines =
      S.Scalar("SELECT count(*) FROM stk_stocks.spec_out WHERE id_app_spec = :l", {{"l", L}}).AsInteger();
    // A different number means that issue lines came or went between the count and the update; the
    // throw then takes back the operations inserted above too.
    if (S.Count("UPDATE stk_stocks.spec_out SET accept=true WHERE id_app_spec=:l", {{"l", L}}) != IssueLines)
      RefuseDocument(RowMovedOnText());
    // The cost is the sum of price times quantity, rounded to 4 places: lines of 10.5 x 2 and 3.25
    // x 4 give 34. Exec stops the run unless exactly one request line is updated.
    S.Exec("UPDATE mnf_app.app_spec SET state=2, gds_price=(SELECT coalesce(round(sum(so.price*so.cnt_gds), 4), 0) "
           "FROM stk_stocks.spec_out so WHERE so.id_app_spec = :l) WHERE id=:l",
           {{"l", L}});
  });
}

TDocumentRun ChooseIssueWarehouse(TADOConnection* Db, Integer IssueLineId, Integer Warehouse,
                                  const Variant& WasWarehouse, const TRowAsRead& Seen)
{
  return RunDocumentAction(Db, QStringLiteral("Склад отгрузки не изменён."), [&](TDocumentStatements& S) {
    TRowAsRead Now;
    if (LockRowAsShown(Db, QStringLiteral("stk_stocks.spec_out"), IssueLineId, Seen, Now) != TRowNow::AsRead)
      RefuseDocument(RowMovedOnText());
    // An empty WasWarehouse, the default, skips this check. A NULL warehouse is compared as 0, and
    // a line that is gone gives Null and stops the run. The Now declared here hides the row
    // snapshot of the same name.
    if (!VarIsEmpty(WasWarehouse)) {
      const Variant Now = S.Scalar("SELECT coalesce(id_stock_out, 0) FROM stk_stocks.spec_out WHERE id = :id FOR UPDATE",
                                   {{"id", IssueLineId}});
      if (VarIsNull(Now) || VarIsEmpty(Now) || !SameStoredValue(Now, WasWarehouse))
        RefuseDocument(RowMovedOnText());
    }
    // The reserve moves with rights the user does not hold.
    const String Stop = VarToStr(S.Scalar("SELECT stk_stocks.choose_issue_warehouse(:id, :now)",
                                          {{"id", IssueLineId}, {"now", Warehouse}}));
    // The server function answers with text: "gone" and "short" have their own messages, other
    // text is shown as it came, and an empty answer means that the warehouse was changed.
    if (Stop == QLatin1String("gone"))
      RefuseDocument(RowMovedOnText());
    if (Stop == QLatin1String("short"))
      RefuseDocument("Недостаточно ТМЦ на складе!");
    // Only no answer is a move.
    if (!Stop.isEmpty())
      RefuseDocument(QStringLiteral("Сервер не изменил склад отгрузки: ") + Stop);
  });
}

void TForm47::Button1Click(TObject*)
{
  // A line the list shows issued is issued already: nothing to tell.
  if (!HasIssueLine() || FieldFlag(IssueLines()->FieldByName(QStringLiteral("accept"))))
    return;
  const TDocumentRun Run = IssueToProduction(DataModule6->ADO_DB, IssueLines()->FieldByName(QStringLiteral("id"))->AsInteger(),
                                             RowAsRead(IssueLines(), {}));
  // The list is read again after a success as well as after a stop, so the issued mark shows up at
  // once.
  ShowDocumentStop(Run, [this] { ReopenAtRow(IssueLines()); });
}

void TForm47::DBGridEh1Columns1CellButtons0Click(TObject*, bool& Handled)
{
  // Set before the early return, so the grid takes the click as dealt with even when no warehouse
  // can be chosen.
  Handled = true;
  if (!HasIssueLine() || FieldFlag(IssueLines()->FieldByName(QStringLiteral("accept"))))
    return;
  TADOQuery* Warehouses = Form57->stk_id;
  ScopeExit CloseWarehouses([Warehouses] { Warehouses->Close(); });
  Warehouses->Close();
  // The warehouses are listed for the item of the current issue line, so the parameter must be set
  // before Open.
  Warehouses->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(
    IssueLines()->FieldByName(QStringLiteral("ii_id"))->AsInteger());
  Warehouses->Open();
  // Clears the choice left from an earlier opening, so it is not taken for this line.
  Form57->LCB_id_stk->SetKeyValue(Null);
  Form57->ShowModal();
}

void RegisterUnit47Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm47;
  RegisterClassInfo<F, TForm>("TForm47")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormClose", &F::FormClose)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("DBGridEh1Columns1CellButtons0Click", &F::DBGridEh1Columns1CellButtons0Click);
}
