// Unit303.cpp: the stock-item chooser.
#include "app/Unit303.h"

#include "app/Project1.h"
#include "app/Unit3.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Offers stock items from the form's own inventory_items query, so picking here does not move or
// refilter the shared catalogue list. The opener sets the query text and puts the pick code in Tag
// before showing the form. Opening, sorting and key handling are shared with the catalogue through
// the functions of Unit3.h.
TFormObject<TForm303> Form303("Form303");

TForm303::TForm303(TComponent* AOwner) : TForm(AOwner) {}

TForm303::~TForm303()
{
  if (Form303 == this)
    Form303 = nullptr;
}

void TForm303::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  inventory_items = OwnedComponent<TADOQuery>(this, "inventory_items");
}

void TForm303::FormCreate(TObject*) { CommonFormSetup(this); }

// As the catalogue: sorted by name when it comes on screen.
void TForm303::FormShow(TObject*) { ShowCatalogueList(inventory_items, Edit1); }

// Activation puts the list back in name order, replacing an order chosen by a title click. A
// hidden box cannot take the focus, hence the check.
void TForm303::FormActivate(TObject*)
{
  SortCatalogueByName(inventory_items);
  if (Edit1->Visible())
    Edit1->SetFocus();
}

void TForm303::FormClose(TObject*, TCloseAction&) { inventory_items->Close(); }

void TForm303::Edit1Change(TObject*)
{
  SetContainsFilter(inventory_items, QStringLiteral("marka"), Edit1->Text());
}

void TForm303::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  CatalogueSearchKeyDown(inventory_items, Key);
}

// The column's index selects the sort, so the name and kind columns have to stay at 0 and 1.
void TForm303::DBGridEh1TitleClick(TColumnEh* Column)
{
  SortCatalogueByTitle(inventory_items, Column->Index());
}

// Only the route dialog's material pick; any other Tag keeps the row.
void TForm303::Button2Click(TObject*)
{
  if (inventory_items->IsEmpty())
    return;
  const TListPlace Place = ListPlace(inventory_items);
  // Runs on leaving the method, whether or not the pick succeeded, and puts the list back on the
  // chosen row.
  ScopeExit Restore([&] { ReturnToPlace(inventory_items, Place); });
  if (Tag() == 3 && PickRouteMaterial(inventory_items))
    Close();
}

void RegisterUnit303Classes()
{
  RegisterClassInfo<TForm303, TForm>("TForm303")
    .Handler("FormCreate", &TForm303::FormCreate)
    .Handler("FormShow", &TForm303::FormShow)
    .Handler("FormActivate", &TForm303::FormActivate)
    .Handler("FormClose", &TForm303::FormClose)
    .Handler("Edit1Change", &TForm303::Edit1Change)
    .Handler("Edit1KeyDown", &TForm303::Edit1KeyDown)
    .Handler("Button2Click", &TForm303::Button2Click)
    .Handler("DBGridEh1TitleClick", &TForm303::DBGridEh1TitleClick);
}
