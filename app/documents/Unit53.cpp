// Unit53.cpp: the finished-goods receipt and its posting.
#include "app/documents/Unit53.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit50.h"
#include "app/documents/Unit51.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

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

// The work cost a line is accepted with: its shift records' pay, to the
// four decimals the line holds (the server checks it so).
static const char* const AcceptedJobPrice =
  "job_price=coalesce((select round(sum(s.cena*s.kol_vo), 4) from accounts_dep.smena s where s.i_id=as2.id_ii and "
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
  const bool Accepting = app_spec_in->FieldByName(QStringLiteral("accept_stock"))->AsInteger() == 0;
  // Moved only from the line as the list shows it.
  const TRowAsRead Shown = RowAsRead(app_spec_in, {});
  bool Moved = false;
  RunInTransaction([&] {
    Moved = !RowStillAsShown(QStringLiteral("mnf_app.app_spec"), Id, Shown);
    if (Moved)
      return;
    const Int64 Written =
      Accepting ? ExecuteCount(DataModule6->cmd_all,
                               QStringLiteral("UPDATE mnf_app.app_spec as2 SET accept_stock=1, %1 where id=:id and "
                                              "accept_stock=0 and state=3")
                                 .arg(QString::fromLatin1(AcceptedJobPrice)),
                               {{"id", Id}})
                : ExecuteCount(DataModule6->cmd_all,
                               QStringLiteral("UPDATE mnf_app.app_spec SET accept_stock=0, job_price=0 where id=:id and "
                                              "accept_stock=1"),
                               {{"id", Id}});
    Moved = Written != 1;
  });
  ReopenAtRow(app_spec_in);
  if (Moved)
    TellRowMovedOn();
}

// The listed lines only, each with its work cost as "Принять" gives it,
// and each only as the list shows it.
void TForm53::Button2Click(TObject*)
{
  if (!app_spec_in->Active())
    return;
  std::vector<Integer> Listed;
  std::vector<TRowAsRead> Shown;
  for (app_spec_in->First(); !app_spec_in->Eof(); app_spec_in->Next())
    if (app_spec_in->FieldByName(QStringLiteral("accept_stock"))->AsInteger() == 0) {
      Listed.push_back(app_spec_in->FieldByName(QStringLiteral("id"))->AsInteger());
      Shown.push_back(RowAsRead(app_spec_in, {}));
    }
  // One line moved on meanwhile undoes the others: all of them or none.
  bool Moved = false;
  try {
    RunInTransaction([&] {
      for (std::size_t I = 0; I < Listed.size(); ++I) {
        const Integer Id = Listed[I];
        if (!RowStillAsShown(QStringLiteral("mnf_app.app_spec"), Id, Shown[I])) {
          Moved = true;
          throw EAbort(String());
        }
        if (ExecuteCount(DataModule6->cmd_all,
                         QStringLiteral("UPDATE mnf_app.app_spec as2 SET accept_stock=1, %1 where id=:id and "
                                        "as2.state=3 and as2.accept_stock=0")
                           .arg(QString::fromLatin1(AcceptedJobPrice)),
                         {{"id", Id}}) != 1) {
          Moved = true;
          throw EAbort(String());
        }
      }
    });
  } catch (const EAbort&) {
    if (!Moved)
      throw;
  }
  ReopenAtRow(app_spec_in);
  if (Moved)
    TellRowMovedOn();
}

TDocumentRun PostFinishedGoods(TADOConnection* Db, Integer OrderId)
{
  return RunDocumentAction(Db, QStringLiteral("Приход не выполнен, ничего не записано."), [OrderId](TDocumentStatements& S) {
    // The posting moves the stock with rights the user does not hold.
    const String Stop = VarToStr(S.Scalar("SELECT stk_stocks.post_finished_goods(:id)", {{"id", OrderId}}));
    if (Stop == QLatin1String("gone"))
      RefuseDocument(QStringLiteral("Приходный ордер не найден: его удалили."));
    if (Stop.startsWith(QLatin1String("empty:")))
      RefuseDocument(QStringLiteral("Количество продукции \"%1\" равно 0, а на складах её нет: приход не выполнен, "
                                 "ничего не записано.")
                    .arg(Stop.mid(6)));
    // Another user may have posted the accepted lines first.
    if (Stop == QLatin1String("nothing"))
      RefuseDocument(QStringLiteral("Нет принятых строк: оприходовать нечего (их мог уже оприходовать другой "
                                    "пользователь). Приход не выполнен, ничего не записано."));
    // Only no answer is a posting.
    if (!Stop.isEmpty())
      RefuseDocument(QStringLiteral("Сервер не выполнил приход: ") + Stop);
  });
}

// A refusal keeps the dialog open with the lines as they stand.
void TForm53::Button3Click(TObject*)
{
  const TDocumentRun Run = PostFinishedGoods(DataModule6->ADO_DB, OrderId);
  if (!Run.Written) {
    ShowDocumentStop(Run, [this] { ReopenAtRow(app_spec_in); });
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
