// Unit48.cpp: the material reserve form and the reservation of a request
// line.
#include "app/documents/Unit48.h"

#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/ConnectionLoss.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

// Reserves the stock a request line needs, or raises the requests that make or buy what is short,
// and supplies the transaction helpers other document forms use. ReserveRequestLine takes a
// snapshot of the current list row and calls ReserveOnServer, which locks the line and its stock,
// reads the needs anew and then reserves or raises follow-ups. Statements run through
// TDocumentStatements inside RunDocumentAction, which turns exceptions into a TDocumentRun. A
// refusal is a thrown EDocumentStop, so checks may stand between writes. Lists are reread before
// the message boxes are shown, because the box for an unknown commit says whether the rereading
// worked.
TFormObject<TForm48> Form48("Form48");

TForm48::TForm48(TComponent* AOwner) : TForm(AOwner) {}

TForm48::~TForm48()
{
  if (Form48 == this)
    Form48 = nullptr;
}

void TForm48::Loaded()
{
  inherited::Loaded();
  DBEditEh1 = OwnedComponent<TDBEditEh>(this, "DBEditEh1");
  DBEditEh2 = OwnedComponent<TDBEditEh>(this, "DBEditEh2");
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm48::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// The form passes itself along because ReserveRequestLine picks the other lists to refresh by the
// caller's name.
void TForm48::Button1Click(TObject*) { ReserveRequestLine(DataModule6->app_spec, this); }

// ---------------------------------------------------------------------------
// The reservation on the server

std::unique_ptr<TADOQuery> TDocumentStatements::Rows(const String& Sql, TDocumentValues Values)
{
  // The query has no owner component, so the returned pointer is what keeps it alive; callers hold
  // it as long as they read its fields.
  auto Query = std::make_unique<TADOQuery>(nullptr);
  Query->SetConnection(FDb);
  Query->SQL()->SetText(Sql);
  // Parameters are looked up by name in the statement's text, so the text has to be set first.
  for (const auto& [Name, Value] : Values)
    Query->Parameters()->ParamByName(QString::fromLatin1(Name))->SetValue(Value);
  Query->Open();
  return Query;
}

// Null stands both for no row and for a NULL in the first column. Callers that must tell the two
// apart need coalesce in the SQL, as the warehouse check in ChooseIssueWarehouse has.
Variant TDocumentStatements::Scalar(const char* Sql, TDocumentValues Values)
{
  std::unique_ptr<TADOQuery> Query = Rows(Sql, Values);
  if (Query->IsEmpty() || Query->FieldCount() == 0)
    return Null;
  return Query->Fields()->Fields(0)->Value();
}

// Table becomes part of the SQL text, since a table name cannot be bound as a parameter, so pass a
// fixed name from the code.
bool TDocumentStatements::RowThere(const char* Table, const Variant& Id)
{
  return !VarIsNull(Scalar(("SELECT id FROM " + std::string(Table) + " WHERE id = :id").c_str(), {{"id", Id}}));
}

// For statements that must hit exactly one row: 0 or 2 written rows throw, and the transaction is
// rolled back. Use Count where another number is valid or needs its own message.
void TDocumentStatements::Exec(const String& Sql, TDocumentValues Values)
{
  if (const Integer Written = Count(Sql, Values); Written != 1)
    RefuseDocument(RowNotWrittenText(Written));
}

Integer TDocumentStatements::Count(const String& Sql, TDocumentValues Values)
{
  TADOCommand Command(nullptr);
  Command.SetConnection(FDb);
  Command.SetCommandText(Sql);
  for (const auto& [Name, Value] : Values)
    Command.Parameters()->ParamByName(QString::fromLatin1(Name))->SetValue(Value);
  Command.Execute();
  return Command.RowsAffected();
}

// Runs Action in one transaction and reports the outcome as a value. C++ takes the first handler
// that matches, so the specific exceptions have to stay above Exception.
TDocumentRun RunDocumentAction(TADOConnection* Db, const String& FailureLead,
                               const std::function<void(TDocumentStatements&)>& Action)
{
  TDocumentRun Run;
  try {
    RunInTransaction(
      [&] {
        TDocumentStatements S(Db);
        Action(S);
      },
      Db);
    // Reached once RunInTransaction has returned, so Written stands for a finished commit, not
    // just for statements that ran.
    Run.Written = true;
  } catch (EDocumentStop& Stop) {
    Run.Stop = Stop.Outcome;
    Run.Shown = Stop.Shown;
  } catch (ECommitOutcomeUnknown&) {
    // Whether the caller's list shows what the server has is told when the
    // box is shown (ShowDocumentStop).
    Run.Stop = TReserveOutcome::Unknown;
    // Nothing has been reread at this point, hence false; ShowDocumentStop builds the text again
    // when it knows better.
    Run.Shown = CommitOutcomeUnknownMessage(Db, false);
  } catch (EConnectionLost&) {
    // The server rolled back what the lost link left open.
    Run.Stop = TReserveOutcome::Failed;
    Run.Shown = {FailureLead + u'\n' + ConnectionLostText(Db->ConnectionString()), QStringLiteral("Ошибка"),
                 MB_OK | MB_ICONERROR};
  } catch (Exception& E) {
    Run.Stop = TReserveOutcome::Failed;
    // The reason given by the server is preferred; the exception's own message is used when there
    // is none.
    const String Refused = ServerRefusalReason(E);
    Run.Shown = {FailureLead + u'\n' + (Refused.isEmpty() ? E.Message() : Refused), QStringLiteral("Ошибка"),
                 MB_OK | MB_ICONERROR};
  }
  return Run;
}

// Returns true once the write is committed and false, after a warning, when the commit's outcome
// is unknown. Other exceptions go on to the caller. A false result therefore does not mean that
// nothing was written.
bool RunListWrite(TDataSet* List, const std::function<void()>& Write)
{
  // The lost link closes the list: it comes back where it stood.
  const bool Shown = List && List->Active();
  // The place is taken before the write, because a list closed by a lost link can no longer give
  // it.
  const TListPlace Place = Shown ? ListPlace(List) : TListPlace();
  try {
    RunInTransaction(Write);
    return true;
  } catch (ECommitOutcomeUnknown&) {
  }
  bool Reread = false;
  if (Shown) {
    try {
      List->Close();
      List->Open();
      ReturnToPlace(List, Place);
      Reread = true;
    } catch (Exception&) {
      // The server is still out of reach: the box says to read it later.
    }
  }
  Application->MessageBox(CommitOutcomeUnknownText(DataModule6->ADO_DB->ConnectionString(), Reread),
                          QStringLiteral("Внимание"), MB_OK | MB_ICONWARNING);
  return false;
}

// Both paths throw, so code after a call may rely on the refused condition being false. An empty
// text gives a stop without a message box.
void RefuseDocument(const String& Text)
{
  if (Text.isEmpty())
    throw EDocumentStop(TReserveOutcome::Refused, {});
  throw EDocumentStop(TReserveOutcome::Refused, {Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR});
}

TReserveMessage CommitOutcomeUnknownMessage(TADOConnection* Db, bool ListReread)
{
  return {CommitOutcomeUnknownText(Db->ConnectionString(), ListReread), QStringLiteral("Внимание"),
          MB_OK | MB_ICONWARNING};
}

// Rereads the list first and shows the box second. With a known outcome an exception from
// ReadAgain reaches the caller; with an unknown one it is swallowed, so that the warning still
// appears.
void ShowDocumentStop(const TDocumentRun& Run, const std::function<void()>& ReadAgain)
{
  bool Reread = false;
  if (ReadAgain && Run.Stop != TReserveOutcome::Unknown) {
    ReadAgain();
  } else if (ReadAgain) {
    // The link may still be out: the box says what came of the reading.
    try {
      ReadAgain();
      Reread = true;
    } catch (const Exception&) {
    }
  }
  // A success and a refusal without text both end silently, such as the empty refusal in
  // IssueToProduction.
  if (Run.Written || Run.Shown.Text.isEmpty())
    return;
  const TReserveMessage Shown =
    Run.Stop == TReserveOutcome::Unknown ? CommitOutcomeUnknownMessage(DataModule6->ADO_DB, Reread) : Run.Shown;
  Application->MessageBox(Shown.Text, Shown.Caption, Shown.Flags);
}

namespace {

TReserveMessage ReserveError(const char* Text)
{
  return {QString::fromUtf8(Text), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR};
}

TReserveMessage ReserveNotice(const char* Text)
{
  return {QString::fromUtf8(Text), QStringLiteral("Сообщение"), MB_OK | MB_ICONINFORMATION};
}

// Ends the run with the outcome Changed. The text says that the list was updated, which
// ReserveRequestLine does before it shows the box.
[[noreturn]] void StockChanged()
{
  throw EDocumentStop(TReserveOutcome::Changed,
                      {QStringLiteral("Остатки на складе изменились, пока список был на экране: их уже "
                                      "зарезервировала другая строка. Резерв не выполнен, список обновлён."),
                       QStringLiteral("Внимание"), MB_OK | MB_ICONWARNING});
}

// The line as the production side sees it, read after its stock rows are
// locked: needs, free stock (count less reserve) and shortages.
const char* const ReserveLineSql =
  "WITH v AS (SELECT * FROM mnf_app.v_app_spec55 WHERE id = :id), "
  "f AS (SELECT coalesce((SELECT sum(s.count - s.reserve) FROM stk_stocks.stock s "
  "WHERE s.id_ii = v.id_gds AND s.count > s.reserve), 0) AS free_gds, "
  "coalesce((SELECT sum(s.count - s.reserve) FROM stk_stocks.stock s "
  "WHERE s.id_ii = v.id_ral AND v.id_ral <> 0 AND s.count > s.reserve), 0) AS free_ral FROM v) "
  "SELECT v.id_ii, v.id_gds, v.id_ral, v.id_type_gds, v.id_app_doc, "
  "coalesce(v.gds_need, 0) AS gds_need, coalesce(v.ral_need, 0) AS ral_need, "
  "(f.free_gds >= coalesce(v.gds_need, 0) AND f.free_ral >= coalesce(v.ral_need, 0)) AS enough, "
  "round(coalesce(v.gds_need, 0) - f.free_gds, 4) AS dg, round(coalesce(v.ral_need, 0) - f.free_ral, 4) AS dr "
  "FROM v, f";

// A request line's needs and shortages as read inside the transaction. A shortage is need less
// free stock and can be negative: need 8 with 5 free gives 3, need 5 with 8 free gives -3. Paint 0
// means a line without paint.
struct TReserveLine {
  Integer Id = 0, Product = 0, Material = 0, Paint = 0, MaterialKind = 0, Request = 0;
  Currency MaterialNeed, PaintNeed, MaterialShort, PaintShort;
  bool Enough = false;
};

TReserveLine ReadReserveLine(TDocumentStatements& S, Integer LineId)
{
  std::unique_ptr<TADOQuery> Q = S.Rows(ReserveLineSql, {{"id", LineId}});
  if (Q->IsEmpty())
    RefuseDocument("Строка заявки не найдена: её удалили.");
  auto Int = [&](const char* Name) { return Q->FieldByName(QString::fromLatin1(Name))->AsInteger(); };
  auto Money = [&](const char* Name) { return Q->FieldByName(QString::fromLatin1(Name))->AsCurrency(); };
  TReserveLine L;
  L.Id = LineId;
  L.Product = Int("id_ii");
  L.Material = Int("id_gds");
  L.Paint = Int("id_ral");
  L.MaterialKind = Int("id_type_gds");
  L.Request = Int("id_app_doc");
  L.MaterialNeed = Money("gds_need");
  L.PaintNeed = Money("ral_need");
  L.MaterialShort = Money("dg");
  L.PaintShort = Money("dr");
  // True when material and paint are both covered. With need 10 and 12 free for material, and need
  // 2 and 1 free for paint, it is false, MaterialShort is -2 and PaintShort is 1.
  L.Enough = FieldFlag(Q->FieldByName(QStringLiteral("enough")));
  return L;
}

// Takes Need of Item from the warehouse rows with free stock, the fullest
// first; each row gets its reserve and an issue line naming its warehouse.
void AllocateReserve(TDocumentStatements& S, const TReserveLine& L, Integer Item, Currency Need)
{
  // The reserve is written with rights the user does not hold.
  if (!VarToStr(S.Scalar("SELECT stk_stocks.reserve_line_stock(:line, :item, :need)",
                         {{"line", L.Id}, {"item", Item}, {"need", Need}}))
         .isEmpty())
    StockChanged();
}

void ReserveStock(TDocumentStatements& S, const TReserveLine& L)
{
  // A need of 0 would pass the stock comparison even with an empty warehouse, as 0 >= 0, so it is
  // refused here.
  if (L.MaterialNeed == Currency())
    RefuseDocument("Потребность ТМЦ не может быть 0");
  if (L.PaintNeed == Currency() && L.Paint != 0)
    RefuseDocument("Потребность краски не может быть 0");
  // The issue to production later builds the operations from this route, so a line without one is
  // not reserved.
  if (VarIsNull(S.Scalar("SELECT mnf_proc_tech.line_route(:id)", {{"id", L.Id}})))
    RefuseDocument("Техпроцесс не найден!");
  AllocateReserve(S, L, L.Material, L.MaterialNeed);
  if (L.Paint >= 1)
    AllocateReserve(S, L, L.Paint, L.PaintNeed);
  // State 1 is what IssueToProduction asks for, and accept keeps the line from being reserved
  // twice. Count is used instead of Exec so that a missing row gets the moved-on message.
  if (S.Count("UPDATE mnf_app.app_spec SET accept=true, state=1 WHERE id = :id", {{"id", L.Id}}) != 1)
    RefuseDocument(RowMovedOnText());
}

// The child request that makes the missing blanks, with the originating
// request's contractor, executor and dates.
void RaiseBlankRequest(TDocumentStatements& S, const TReserveLine& L, TReserveResult& R)
{
  // An existing child request adds a message and returns instead of throwing, so a paint purchase
  // can still be raised in the same run.
  if (!VarIsNull(S.Scalar("SELECT id FROM mnf_app.app_doc WHERE id_app_spec = :line LIMIT 1", {{"line", L.Id}}))) {
    R.Messages.push_back(ReserveError("Заявка на производство заготовок уже создана"));
    return;
  }
  // When the blank has several processes, the one with the lowest id gives the material. Null
  // covers both no process and a process without material.
  const Variant BlankMaterial = S.Scalar(
    "SELECT pt.id_gds FROM mnf_proc_tech.proc_tech pt WHERE pt.id_inventory_items = :blank ORDER BY pt.id LIMIT 1",
    {{"blank", L.Material}});
  if (VarIsNull(BlankMaterial)) {
    R.Messages.push_back(ReserveError("Нет ТП для производства заготовок"));
    return;
  }
  // coalesce covers an item without a cost price, and the VarIsNull test below covers an item that
  // is not found; both end as 0.
  const Variant Cost = S.Scalar("SELECT coalesce(ii.cost_price, 0) FROM cmn_inventory_items.inventory_items ii "
                                "WHERE ii.id = :blank",
                                {{"blank", L.Material}});
  // The new request keeps the line's id in id_app_spec, which is what the check at the top looks
  // for on the next run.
  const Variant Child = S.Scalar(
    "INSERT INTO mnf_app.app_doc(id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec) "
    "SELECT ad.id_jur_person, ad.id_person, ad.d_mnf, ad.d_out, ad.id, :line FROM mnf_app.app_doc ad "
    "WHERE ad.id = :doc RETURNING id",
    {{"line", L.Id}, {"doc", L.Request}});
  // The quantity is the shortage, not the whole need: with need 100 and 30 free, blanks are
  // requested for 70.
  S.Exec("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price) "
         "VALUES(:blank, :cnt, :doc, 0, :material, 0, :cost)",
         {{"blank", L.Material}, {"cnt", L.MaterialShort}, {"doc", Child}, {"material", BlankMaterial},
          {"cost", VarIsNull(Cost) ? Variant(0) : Cost}});
  R.BlankRequestMade = true;
  R.Messages.push_back(ReserveNotice("Создана заявка на производство заготовок"));
}

// A purchase request for one item of the line, unless the line already has
// one for that item.
void RaisePurchase(TDocumentStatements& S, const TReserveLine& L, Integer Item, Currency Count, const char* Present,
                   const char* Made, TReserveResult& R)
{
  // The check goes by line and item, so material and paint of one line can each have a purchase.
  if (!VarIsNull(S.Scalar("SELECT ps.id FROM stk_purchase.purchase_spec ps JOIN stk_purchase.purchase_doc pd "
                          "ON pd.id = ps.id_purchase_doc WHERE pd.id_app_spec = :line AND ps.id_gds = :item LIMIT 1",
                          {{"line", L.Id}, {"item", Item}}))) {
    R.Messages.push_back(ReserveError(Present));
    return;
  }
  // The goods are wanted by the production date.
  const Variant Doc = S.Scalar("INSERT INTO stk_purchase.purchase_doc(id_person, d_in, id_app_doc, id_app_spec) "
                               "SELECT ad.id_person, ad.d_mnf, ad.id, :line FROM mnf_app.app_doc ad "
                               "WHERE ad.id = :doc RETURNING id",
                               {{"line", L.Id}, {"doc", L.Request}});
  S.Exec("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc) VALUES(:item, :cnt, :doc)",
         {{"item", Item}, {"cnt", Count}, {"doc", Doc}});
  // ReserveRequestLine reads this flag to decide which other list to refresh.
  R.PurchaseMade = true;
  R.Messages.push_back(ReserveNotice(Made));
}

// Material and paint are handled apart, so one run can raise a request for each. Short material of
// a nonzero kind is made through a child request, kind 0 is purchased, and short paint is
// purchased.
void RaiseFollowUps(TDocumentStatements& S, const TReserveLine& L, TReserveResult& R)
{
  if (L.MaterialShort > Currency()) {
    if (L.MaterialKind != 0)
      RaiseBlankRequest(S, L, R);
    else
      RaisePurchase(S, L, L.Material, L.MaterialShort, "Заявка на закупку МТР уже создана",
                    "Создана заявка на закупку МТР", R);
  }
  if (L.PaintShort > Currency() && L.Paint != 0)
    RaisePurchase(S, L, L.Paint, L.PaintShort, "Заявка на закупку краски уже создана",
                  "Создана заявка на закупку краски", R);
}

}  // namespace

// The action fills R by reference while the transaction is open, so R is returned only after the
// commit. After a stop a fresh result is returned, since flags and messages in R would speak of
// work that was rolled back.
TReserveResult ReserveOnServer(TADOConnection* Db, Integer LineId, TReserveSeen Seen)
{
  TReserveResult R;
  const TDocumentRun Run =
    RunDocumentAction(Db, QStringLiteral("Резерв не выполнен, ничего не записано."), [&](TDocumentStatements& S) {
      // The line first, then its stock rows in one order: two runs that
      // want the same stock wait for each other instead of both taking it.
      std::unique_ptr<TADOQuery> Line =
        S.Rows("SELECT accept FROM mnf_app.app_spec WHERE id = :id FOR UPDATE", {{"id", LineId}});
      if (Line->IsEmpty())
        RefuseDocument("Строка заявки не найдена: её удалили.");
      // Tested before the snapshot comparison, so a line reserved meanwhile gets this message
      // rather than the general one.
      if (FieldFlag(Line->FieldByName(QStringLiteral("accept"))))
        RefuseDocument("Позиция уже в работе!");
      TRowAsRead Now;
      if (LockRowAsShown(Db, QStringLiteral("mnf_app.app_spec"), LineId, Seen.Line, Now) != TRowNow::AsRead)
        RefuseDocument(RowMovedOnText());
      // Must come before ReadReserveLine: with the stock rows locked, the free amounts it reads
      // still hold when the reserve is written.
      S.Scalar("SELECT stk_stocks.lock_line_stock(:id)", {{"id", LineId}});
      const TReserveLine L = ReadReserveLine(S, LineId);
      // Just one direction stops the run. If the list showed enough and the stock is now short,
      // the user has not agreed to follow-up requests; if it showed a shortage and stock has come
      // in, the line is simply reserved.
      if (Seen.Enough == 1 && !L.Enough)
        StockChanged();
      if (L.Enough) {
        ReserveStock(S, L);
        R.Outcome = TReserveOutcome::Reserved;
      } else {
        RaiseFollowUps(S, L, R);
        R.Outcome = TReserveOutcome::FollowUps;
      }
    });
  if (Run.Written)
    return R;
  TReserveResult Stopped;
  Stopped.Outcome = Run.Stop;
  Stopped.Messages.push_back(Run.Shown);
  return Stopped;
}

// ---------------------------------------------------------------------------
// The reservation from the lists

static double ListNumber(TDataSet* Lines, const char* Name)
{
  // A column the list does not have counts as 0, as does a NULL.
  TField* Field = Lines->FindField(QString::fromLatin1(Name));
  return !Field || Field->IsNull() ? 0.0 : Field->AsFloat();
}

// Compares the figures on screen, not the server's. With stk_gds 12, gds_need 10 and no paint
// columns it is true, as 12 >= 10 and 0 >= 0.
bool ListShowsEnoughStock(TDataSet* Lines)
{
  return ListNumber(Lines, "stk_gds") >= ListNumber(Lines, "gds_need") &&
         ListNumber(Lines, "stk_ral") >= ListNumber(Lines, "ral_need");
}

// Accepts null and closed lists and leaves them alone, so the result of FormDataSet can be passed
// straight in.
static void ReopenKeepingRow(TDataSet* DataSet)
{
  if (DataSet && DataSet->Active())
    ReopenAtRow(DataSet);
}

// Gives null when the form does not exist, has no such component, or the component is not a data
// set.
static TDataSet* FormDataSet(const char* Form, const char* Name)
{
  TComponent* Owner = FormObject(Form);
  return Owner ? dynamic_cast<TDataSet*>(Owner->FindComponent(QString::fromLatin1(Name))) : nullptr;
}

// Works on the current row of Lines, which must have the fields id and accept. A closed or empty
// list is ignored without a message.
void ReserveRequestLine(TDataSet* Lines, TCustomForm* Caller)
{
  if (!Lines->Active() || Lines->IsEmpty())
    return;
  if (FieldFlag(Lines->FieldByName(QStringLiteral("accept")))) {
    Application->MessageBox(QStringLiteral("Позиция уже в работе!"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  TReserveSeen Seen;
  // The user's view goes along as 1 or 0, so the server side can tell a shortage the user saw from
  // one that arose since.
  Seen.Enough = ListShowsEnoughStock(Lines) ? 1 : 0;
  Seen.Line = RowAsRead(Lines, {});
  const TReserveResult R =
    ReserveOnServer(DataModule6->ADO_DB, Lines->FieldByName(QStringLiteral("id"))->AsInteger(), Seen);
  // A lost commit's box says the list was read again only once it was.
  bool Reread = false;
  try {
    ReopenKeepingRow(Lines);
    Reread = Lines->Active();
  } catch (const Exception&) {
    // After an unknown commit a failed rereading is expected and must not hide the warning; with
    // other outcomes the error goes on to the caller.
    if (R.Outcome != TReserveOutcome::Unknown)
      throw;
  }
  const bool FromReserveForm = Caller && Caller->Name() == QLatin1String("Form48");
  // The refresh depends on where the call came from: the reserve form refreshes the list of Form46
  // after either kind of request, other callers refresh the purchases of Form60 after a purchase.
  if (FromReserveForm && (R.BlankRequestMade || R.PurchaseMade))
    ReopenKeepingRow(FormDataSet("Form46", "app_spec"));
  if (!FromReserveForm && R.PurchaseMade)
    ReopenKeepingRow(FormDataSet("Form60", "purchase_doc"));
  // M is a copy, so the text for an unknown commit can be replaced by one that tells whether the
  // list was reread.
  for (TReserveMessage M : R.Messages) {
    if (R.Outcome == TReserveOutcome::Unknown)
      M = CommitOutcomeUnknownMessage(DataModule6->ADO_DB, Reread);
    Application->MessageBox(M.Text, M.Caption, M.Flags);
  }
}

void RegisterUnit48Classes()
{
  using F = TForm48;
  RegisterClassInfo<F, TForm>("TForm48")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click);
}
