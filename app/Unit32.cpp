// Unit32.cpp: the roles list.
#include "app/Unit32.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"

// Shows the roles of the shared DataModule6->role query, filtered by the beginning of s_caption as
// the user types, with navigation keys in the search box passed on to the list.
TFormObject<TForm32> Form32("Form32");

TForm32::TForm32(TComponent* AOwner) : TForm(AOwner) {}

// The global is cleared when it still points at this instance, so it does not outlive the form.
TForm32::~TForm32()
{
  if (Form32 == this)
    Form32 = nullptr;
}

void TForm32::Loaded()
{
  inherited::Loaded();
  DBGrid1 = OwnedComponent<TDBGrid>(this, "DBGrid1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm32::FormCreate(TObject*) { CommonFormSetup(this); }

// The filter is set on the shared query itself, so other users of DataModule6->role see the
// narrowed list too.
void TForm32::Edit1Change(TObject*)
{
  SetPrefixFilter(DataModule6->role, QStringLiteral("s_caption"), Edit1->Text());
}

void TForm32::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  SearchBoxKeyDown(DataModule6->role, Key);
}

void RegisterUnit32Classes()
{
  RegisterClassInfo<TForm32, TForm>("TForm32")
    .Handler("FormCreate", &TForm32::FormCreate)
    .Handler("Edit1Change", &TForm32::Edit1Change)
    .Handler("Edit1KeyDown", &TForm32::Edit1KeyDown);
}
