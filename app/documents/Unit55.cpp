// Unit55.cpp: production's side of the requests.
#include "app/documents/Unit55.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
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
static const char* const LineGone = "Строка заявки не найдена: её удалили.";
static const char* const WorkMovedOn = "Пока окно было открыто, другой пользователь записал, изменил или удалил работы "
                                       "по этой строке. Ничего не очищено; список прочитан заново.";

// The clear is the server's (mnf_app.clear_line_work): it undoes what the
// line has made, its records and their hours, and gives back what they took.
const TChildrenAsRead LineWork = {QStringLiteral("accounts_dep.smena"), QStringLiteral("id_doc_item"),
                                  QStringLiteral("seen_work")};

TDocumentRun ClearLineWork(TADOConnection* Db, Integer LineId, const TRowAsRead& Seen,
                           const std::optional<String>& SeenWork)
{
  return RunDocumentAction(Db, QString::fromUtf8(ClearStopped), [Db, LineId, &Seen, &SeenWork](TDocumentStatements& S) {
    // What the clerk confirmed is what is cleared: not work booked since.
    TRowAsRead Now;
    TRowNow Line = TRowNow::AsRead;
    if (!Seen.Columns.empty()) {
      Line = LockRowAsShown(Db, QStringLiteral("mnf_app.app_spec"), LineId, Seen, Now);
      if (Line == TRowNow::Deleted)
        RefuseDocument(LineGone);
    }
    // The records themselves, not a total: a booking may leave every
    // number the list shows as it was. Told first, as what moved on.
    if (SeenWork && LockChildren(Db, LineWork, LineId) != *SeenWork)
      RefuseDocument(WorkMovedOn);
    if (Line == TRowNow::Changed)
      RefuseDocument(RowMovedOnText());
    const String Stop =
      VarToStr(S.Scalar("SELECT mnf_app.clear_line_work(CAST(:id AS integer))", {{"id", LineId}}));
    if (Stop == QLatin1String("gone"))
      RefuseDocument(LineGone);
    if (Stop == QLatin1String("received"))
      RefuseDocument("Продукция строки уже принята на склад: работы по строке не очищены.");
    // Only an issued line has work to clear: one only reserved, or new,
    // stays where it is, with its reserve.
    if (Stop == QLatin1String("not_issued"))
      RefuseDocument("Строка ещё не отпущена в производство: очищать нечего.");
    if (!Stop.isEmpty())
      RefuseDocument(QStringLiteral("Сервер не очистил работы по строке: ") + Stop);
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
  const TRowAsRead Seen = RowAsRead(app_spec, {{"done", nullptr}, {"accept", nullptr}, {"accept_stock", nullptr}});
  const TDocumentRun Run = ClearLineWork(DataModule6->ADO_DB, app_spec->FieldByName(QStringLiteral("id"))->AsInteger(),
                                         Seen, VarToStr(app_spec->FieldByName(LineWork.Field)->Value()));
  ShowDocumentStop(Run, [this] { ReopenAtRow(app_spec); });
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
