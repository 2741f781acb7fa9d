// Unit42.cpp: the lines of one production request.
#include "app/documents/Unit42.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit44.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

// Shows the lines of the request that is current in Form41 and lets the user add or delete them.
// The header edits borrow Form41's data source, while the grid's rows come from app_spec. Adding
// prepares Form44 and runs it modally; that dialog writes the line and reopens app_spec itself.
// Deleting happens here and depends on the line's state being 0, tested in the list first and
// again by the server.
TFormObject<TForm42> Form42("Form42");

TForm42::TForm42(TComponent* AOwner) : TForm(AOwner) {}

TForm42::~TForm42()
{
  // Cleared only when the global still points at this instance, so destroying one form does not
  // drop the pointer to another.
  if (Form42 == this)
    Form42 = nullptr;
}

void TForm42::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  DBEditEh1 = OwnedComponent<TDBEditEh>(this, "DBEditEh1");
  DBEditEh2 = OwnedComponent<TDBEditEh>(this, "DBEditEh2");
  DBEditEh3 = OwnedComponent<TDBEditEh>(this, "DBEditEh3");
  DBEditEh4 = OwnedComponent<TDBEditEh>(this, "DBEditEh4");
  DBEditEh5 = OwnedComponent<TDBEditEh>(this, "DBEditEh5");
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Button6 = OwnedComponent<TButton>(this, "Button6");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  app_spec = OwnedComponent<TADOQuery>(this, "app_spec");
}

// The header shows the request list's current request.
void TForm42::BindHeader()
{
  if (!Form41)
    return;
  // Called on creation and on every activation: if Form41 did not exist at the first call, a later
  // one makes the link, and edits already linked are left alone.
  for (TDBEditEh* Edit : {DBEditEh1, DBEditEh2, DBEditEh3, DBEditEh4, DBEditEh5})
    if (Edit->DataSource() != Form41->DataSource1)
      Edit->SetDataSource(Form41->DataSource1);
}

void TForm42::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
  BindHeader();
}

void TForm42::FormActivate(TObject*)
{
  BindHeader();
  // The tag is read afresh on each activation, so it must be set before the form is shown: 1 hides
  // the b_state column, any other value shows it.
  for (Integer I = 0; I < DBGridEh1->Columns()->Count(); ++I) {
    TColumnEh* Column = DBGridEh1->Columns()->Columns(I);
    if (Column->FieldName() == QLatin1String("b_state"))
      Column->SetVisible(Tag() != 1);
  }
}

void TForm42::Button1Click(TObject*)
{
  Form44->Edit1->Clear();
  Form44->Edit2->Clear();
  Form44->Edit3->Clear();
  Form44->ral->Close();
  Form44->ral->Open();
  // Declared before msm is opened, so both lists are closed on every way out, including an
  // exception from Open or ShowModal.
  ScopeExit CloseLists([] {
    DataModule6->msm->Close();
    Form44->ral->Close();
  });
  // Key 0 stands for no paint: CheckLine in Form44 refuses keys of 0 or less when the product
  // needs one.
  Form44->LCB_ral->SetKeyValue(0);
  Form44->GroupBox1->SetCaption(QStringLiteral("Заявка в производство № %1").arg(RequestId));
  Form44->Label2->SetCaption(String());
  // A product chosen for an earlier line is no choice for this one.
  Form44->ItemId = 0;
  Form44->ItemNeedsRal = 0;
  Form44->MaterialId = 0;
  // Form44 writes a line only under tag 1; with another tag its save button stops after the
  // checks.
  Form44->SetTag(1);
  DataModule6->msm->Open();
  Form44->ShowModal();
}

void TForm42::Button3Click(TObject*)
{
  if (!app_spec->Active() || app_spec->IsEmpty())
    return;
  // Taken before the list is closed, because the reopened list no longer knows where the user
  // stood.
  const TListPlace Place = ListPlace(app_spec);
  if (app_spec->FieldByName(QStringLiteral("state"))->AsInteger() != 0) {
    Application->MessageBox(QStringLiteral("Невозможно удалить принятую в работу строку спецификации!"),
                            QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  if (Application->MessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Production may have taken the line up since the list was read.
  const String Delete = QStringLiteral("delete from  mnf_app.app_spec where id=:id and state=0 returning id");
  const Variant Id = app_spec->FieldByName(QStringLiteral("id"))->AsInteger();
  // RETURNING turns the outcome into a row count: a deleted line gives its id and counts 1, while
  // a line whose state has left 0 matches nothing, gives null and counts 0.
  DeleteRowAsRead(
    app_spec, Delete, [&] { return VarIsNull(ExecuteScalar(Delete, {{"id", Id}})) ? 0 : 1; },
    QStringLiteral("Невозможно удалить принятую в работу строку спецификации!"));
  app_spec->Close();
  app_spec->Open();
  ReturnToPlace(app_spec, Place);
}

void TForm42::DBGridEh1GetCellParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState)
{
  // The grid can paint while the query is closed or has no rows, so both are tested before the
  // field is read.
  if (app_spec->Active() && !app_spec->IsEmpty() && app_spec->FieldByName(QStringLiteral("state"))->AsInteger() == 0)
    Background = DraftLineColor;
}

void RegisterUnit42Classes()
{
  using F = TForm42;
  RegisterClassInfo<F, TForm>("TForm42")
    .Property("RequestId", &F::RequestId, [](F* Form, Integer V) { Form->RequestId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("DBGridEh1GetCellParams", &F::DBGridEh1GetCellParams);
}
