// Unit35.cpp: the roles administration.
#include "app/Unit35.h"

#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit58.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DB.h"

// Shows the roles held by the shared query DataModule6->role and leaves adding and changing to the
// modal editor Form58. The query opens when the form is activated and closes with it. Both
// commands need the Roles right, fill the editor's boxes and set its Tag first (1 for a new role,
// 0 for the current one), then close and reopen the query so the grid reads the table again.
TFormObject<TForm35> Form35("Form35");

TForm35::TForm35(TComponent* AOwner) : TForm(AOwner) {}

TForm35::~TForm35()
{
  if (Form35 == this)
    Form35 = nullptr;
}

// The component pointers are null until this runs; each is looked up by a name string that the
// compiler cannot check.
void TForm35::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm35::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// Runs again each time the editor closes; opening an open list does
// nothing, so the row stays.
void TForm35::FormActivate(TObject*) { DataModule6->role->Open(); }

void TForm35::FormClose(TObject*, TCloseAction&) { DataModule6->role->Close(); }

void TForm35::Button1Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Roles))
    return;
  Form58->Edit1->Clear();
  Form58->Edit2->Clear();
  // A new role starts as active: this is the box that a change fills from b_active.
  Form58->CheckBox1->SetChecked(true);
  Form58->SetTag(1);
  Form58->ShowModal();
  DataModule6->role->Close();
  DataModule6->role->Open();
}

void TForm35::Button2Click(TObject*)
{
  TADOQuery* Roles = DataModule6->role;
  // An empty list returns here before the right is checked, as there is no row to read.
  if (Roles->IsEmpty() || !ActionAllowed(SignedInUser.Rights.Roles))
    return;
  // Taken before the editor opens, because closing and reopening the query below loses the current
  // row.
  const TListPlace Place = ListPlace(Roles);
  Form58->SetTag(0);
  Form58->Edit2->SetText(Trim(Roles->FieldByName(QStringLiteral("s_caption"))->AsString()));
  Form58->Edit1->SetText(Trim(Roles->FieldByName(QStringLiteral("s_name"))->AsString()));
  Form58->CheckBox1->SetChecked(FieldFlag(Roles->FieldByName(QStringLiteral("b_active"))));
  Form58->ShowModal();
  Roles->Close();
  Roles->Open();
  ReturnToPlace(Roles, Place);
}

void RegisterUnit35Classes()
{
  RegisterClassInfo<TForm35, TForm>("TForm35")
    .Handler("FormCreate", &TForm35::FormCreate)
    .Handler("FormActivate", &TForm35::FormActivate)
    .Handler("FormClose", &TForm35::FormClose)
    .Handler("Button1Click", &TForm35::Button1Click)
    .Handler("Button2Click", &TForm35::Button2Click);
}
