// Unit28.cpp: the item kinds list.
#include "app/Unit28.h"

#include "app/Project1.h"
#include "app/Unit29.h"
#include "app/Unit3.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DBCtrls.h"
#include "platform/rtl/ScopeExit.h"

// Lists item kinds from the shared query DataModule6->nomenclature and filters them by the
// beginning of the name. Adding and changing go through Form29, whose Tag is 1 for a new kind and
// 0 for the current row. The cell button opens the item catalogue Form3 on the shared item query,
// filtered to the current kind, and the filter is taken off when the catalogue closes.
TFormObject<TForm28> Form28("Form28");

TForm28::TForm28(TComponent* AOwner) : TForm(AOwner) {}

TForm28::~TForm28()
{
  if (Form28 == this)
    Form28 = nullptr;
}

void TForm28::Loaded()
{
  inherited::Loaded();
  BindListParts(this);
  BindOwned(this, Edit1, "Edit1", Panel6, "Panel6");
}

void TForm28::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm28::Edit1Change(TObject*)
{
  SetPrefixFilter(DataModule6->nomenclature, QStringLiteral("s_caption"), Edit1->Text());
}

void TForm28::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  SearchBoxKeyDown(DataModule6->nomenclature, Key);
}

void TForm28::Button1Click(TObject*)
{
  Form29->SetTag(1);
  Form29->Edit1->Clear();
  Form29->cb_department->Open();
  Form29->ShowModal();
}

void TForm28::Button2Click(TObject*)
{
  TADOQuery* Kinds = DataModule6->nomenclature;
  if (Kinds->IsEmpty())
    return;
  // Form29 reopens this query after a successful save, so the current row has to be remembered
  // across the dialog.
  const TListPlace Place = ListPlace(Kinds);
  Form29->SetTag(0);
  Form29->Edit1->SetText(Trim(Kinds->FieldByName(QStringLiteral("s_caption"))->AsString()));
  Form29->cb_department->Open();
  Form29->p_department->SetKeyValue(Kinds->FieldByName(QStringLiteral("id_department"))->AsInteger());
  Form29->ShowModal();
  ReturnToPlace(Kinds, Place);
}

void TForm28::Button3Click(TObject*)
{
  DeleteListRow(DataModule6->nomenclature, QStringLiteral("delete from cmn_inventory_items.nomenclature where id=:id"));
}

// The catalogue lists only this kind's items and presets the kind for a new
// one; afterwards the shared item list is closed and unfiltered again.
void TForm28::DBGridEh1Columns2CellButtons0Click(TObject*, bool& Handled)
{
  // Set before the early return, so the click counts as handled even when no catalogue opens.
  Handled = true;
  TADOQuery* Kinds = DataModule6->nomenclature;
  // The catalogue is one shared form, and a form already on screen cannot be shown modally again.
  if (Kinds->IsEmpty() || Form3->Visible())
    return;
  const Integer Kind = Kinds->FieldByName(QStringLiteral("id"))->AsInteger();
  TADOQuery* Items = DataModule6->inventory_items;
  // Set up before the query is opened, so the shared list is also put back if one of the next
  // steps throws.
  ScopeExit Restore([Items] {
    Items->Close();
    Items->SetFilteredValue(false);
    Items->SetFilter(String());
  });
  Items->Open();
  // For kind 12 the filter reads id_nom=12.
  Items->SetFilter(QStringLiteral("id_nom=%1").arg(Kind));
  Items->SetFilteredValue(true);
  // The catalogue passes NomId to the item dialog as the kind of a new item and resets it to -1 on
  // closing, so it has to be set before every showing.
  Form3->NomId = Kind;
  // Tag 0 makes the catalogue's change command edit the item instead of handing it to a calling
  // form.
  Form3->SetTag(0);
  Form3->ShowModal();
}

void RegisterUnit28Classes()
{
  RegisterClassInfo<TForm28, TForm>("TForm28")
    .Handler("FormCreate", &TForm28::FormCreate)
    .Handler("Edit1Change", &TForm28::Edit1Change)
    .Handler("Edit1KeyDown", &TForm28::Edit1KeyDown)
    .Handler("Button1Click", &TForm28::Button1Click)
    .Handler("Button2Click", &TForm28::Button2Click)
    .Handler("Button3Click", &TForm28::Button3Click)
    .Handler("DBGridEh1Columns2CellButtons0Click", &TForm28::DBGridEh1Columns2CellButtons0Click);
}
