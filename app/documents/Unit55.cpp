// Unit55.cpp: production's side of the requests.
#include "app/documents/Unit55.h"

#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

TFormObject<TForm55> Form55("Form55");

TForm55::TForm55(TComponent* AOwner) : TForm(AOwner) {}

TForm55::~TForm55()
{
  if (Form55 == this)
    Form55 = nullptr;
}

void TForm55::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  CheckBox1 = OwnedComponent<TCheckBox>(this, "CheckBox1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  app_spec = OwnedComponent<TADOQuery>(this, "app_spec");
}

void TForm55::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm55::FormActivate(TObject* Sender) { CheckBox1Click(Sender); }

// Not ticked: only the lines with something left to make.
void TForm55::CheckBox1Click(TObject*)
{
  app_spec->SetFilteredValue(!CheckBox1->Checked());
}

void TForm55::DBGridEh1DblClick(TObject*)
{
  if (DoubleClickOnCurrentRow(DBGridEh1))
    ReserveRequestLine(app_spec, this);
}

static const char* const ClearStopped = "Работы по строке не очищены, ничего не записано.";

// Returns everything the line's records took, as the server kept it, to
// the warehouse rows the line was issued from; the server gives back only
// what no record of the line holds any more.
static void GiveBackToStock(TDocumentStatements& S, Integer LineId)
{
  std::unique_ptr<TADOQuery> Used =
    S.Rows("SELECT id_gds, sum(cnt_used) AS used FROM stk_stocks.spec_out WHERE id_app_spec = :id AND accept "
           "GROUP BY id_gds HAVING sum(cnt_used) > 0 ORDER BY id_gds",
           {{"id", LineId}});
  for (Used->First(); !Used->Eof(); Used->Next())
    ChangeLineStock(S, LineId, Used->FieldByName(QStringLiteral("id_gds"))->AsInteger(),
                    Used->FieldByName(QStringLiteral("used"))->AsCurrency(),
                    "Не найден склад, с которого строке выданы ТМЦ: работы по строке не очищены.");
}

TDocumentRun ClearLineWork(TADOConnection* Db, Integer LineId)
{
  return RunDocumentAction(Db, QString::fromUtf8(ClearStopped), [LineId](TDocumentStatements& S) {
    std::unique_ptr<TADOQuery> Line = S.Rows(
      "SELECT accept_stock FROM mnf_app.app_spec WHERE id = :id FOR UPDATE",
      {{"id", LineId}});
    if (Line->IsEmpty())
      RefuseDocument("Строка заявки не найдена: её удалили.");
    if (Line->FieldByName(QStringLiteral("accept_stock"))->AsInteger() == 2)
      RefuseDocument("Продукция строки уже принята на склад: работы по строке не очищены.");
    // Only an issued line has work to clear: one only reserved, or new,
    // stays where it is, with its reserve.
    if (S.Scalar("SELECT count(*) FROM mnf_proc_tech.tp_operation WHERE app_spec_id = :id", {{"id", LineId}})
            .AsInteger() == 0 &&
        S.Scalar("SELECT count(*) FROM accounts_dep.smena WHERE id_doc_item = :id", {{"id", LineId}}).AsInteger() == 0)
      RefuseDocument("Строка ещё не отпущена в производство: очищать нечего.");
    // A finished line goes back into production, and a receipt it was
    // accepted for, with the work cost of its records, is undone with them.
    S.Exec("UPDATE mnf_app.app_spec SET done=0, state=least(state, 2), accept_stock=0, job_price=0 WHERE id=:id",
           {{"id", LineId}});
    S.Exec("UPDATE mnf_proc_tech.tp_operation SET done=0 WHERE app_spec_id=:id", {{"id", LineId}});
    std::unique_ptr<TADOQuery> Records = S.Rows(
      "SELECT s.w_id, s.smena, s.time, extract(day FROM s.data)::integer AS day, "
      "extract(month FROM s.data)::integer AS month, extract(year FROM s.data)::integer AS year "
      "FROM accounts_dep.smena s WHERE s.id_doc_item = :id ORDER BY s.id",
      {{"id", LineId}});
    for (Records->First(); !Records->Eof(); Records->Next()) {
      auto Int = [&](const char* Name) { return Records->FieldByName(QString::fromLatin1(Name))->AsInteger(); };
      // The day's column is named by a day number the server gave.
      const Integer Day = Int("day");
      S.Exec(QStringLiteral("update accounts_dep.h_tabel set d%1=d%1-:time where w_id=:w_id and smena=:smena "
                            "and month=:month and year=:year")
               .arg(Day),
             {{"time", Int("time")}, {"w_id", Int("w_id")}, {"smena", Int("smena")}, {"month", Int("month")},
              {"year", Int("year")}});
    }
    S.Exec("delete from accounts_dep.smena where id_doc_item=:id", {{"id", LineId}});
    // What the records took off the stock goes back once they are gone: the
    // material on the first operation, the paint on painting.
    GiveBackToStock(S, LineId);
  });
}

void TForm55::Button1Click(TObject*)
{
  if (!app_spec->Active() || app_spec->IsEmpty() || !ActionAllowed(SignedInUser.Rights.ShiftEdit))
    return;
  if (app_spec->FieldByName(QStringLiteral("accept_stock"))->AsInteger() == 2) {
    Application->MessageBox(QStringLiteral("Продукция строки уже принята на склад: работы по строке не очищены."),
                            QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  if (Application->MessageBox(QStringLiteral("Очистить работы по строке? Сделанное по строке обнулится, её "
                                             "сменные записи будут удалены, а использованные ТМЦ и краска "
                                             "вернутся на склад."),
                              QStringLiteral("Внимание"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  const TDocumentRun Run = ClearLineWork(DataModule6->ADO_DB, app_spec->FieldByName(QStringLiteral("id"))->AsInteger());
  ReopenAtRow(app_spec);
  ShowDocumentStop(Run);
}

void RegisterUnit55Classes()
{
  using F = TForm55;
  RegisterClassInfo<F, TForm>("TForm55")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("CheckBox1Click", &F::CheckBox1Click)
    .Handler("DBGridEh1DblClick", &F::DBGridEh1DblClick)
    .Handler("Button1Click", &F::Button1Click);
}
