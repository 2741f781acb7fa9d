// Unit54.cpp: the finished-goods receipt-order header dialog.
#include "app/documents/Unit54.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"

// Collects a date and two lookup choices and inserts them as one row of stk_stocks.stock_in.
// Activation fills the date and opens the lookups; saving checks both choices, writes and closes.
// Unit51, which shows the dialog, closes the lookups and rereads its list.
TFormObject<TForm54> Form54("Form54");

TForm54::TForm54(TComponent* AOwner) : TForm(AOwner) {}

TForm54::~TForm54()
{
  if (Form54 == this)
    Form54 = nullptr;
}

void TForm54::Loaded()
{
  inherited::Loaded();
  BindOwned(this, DateT, "DateT", lcb_dep_from, "lcb_dep_from", lcb_stock, "lcb_stock", Button1, "Button1", Button2,
            "Button2", DS_dep_from, "DS_dep_from", DS_dep_in, "DS_dep_in", dep_from, "dep_from", dep_in, "dep_in");
}

void TForm54::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm54::FormActivate(TObject*)
{
  // Each activation puts today back, replacing a date picked earlier.
  DateT->SetDateTime(Date());
  dep_from->Open();
  dep_in->Open();
}

static bool Chosen(TDBLookupComboBox* Box)
{
  // Both text and key are needed: blank text counts as no choice even if a key remains.
  return !Trim(Box->DisplayText()).isEmpty() && !VarIsNull(Box->KeyValue()) && !VarIsEmpty(Box->KeyValue());
}

// The date goes to the server as a date value, whatever its date style.
void TForm54::Button1Click(TObject*)
{
  if (!Chosen(lcb_dep_from) || !Chosen(lcb_stock)) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // Both keys have passed Chosen, so AsInteger gets no Null here.
  ExecuteCommand(QStringLiteral("INSERT INTO stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, "
                                "id_department)VALUES(CAST(:date_in AS date), '0', :dep_from, :dep)"),
                 {{"date_in", Variant(DateT->Date())},
                  {"dep_from", lcb_dep_from->KeyValue().AsInteger()},
                  {"dep", lcb_stock->KeyValue().AsInteger()}});
  // Reached only if the insert did not throw; otherwise the dialog stays open with its entries.
  Close();
}

void RegisterUnit54Classes()
{
  using F = TForm54;
  RegisterClassInfo<F, TForm>("TForm54")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("Button1Click", &F::Button1Click);
}
