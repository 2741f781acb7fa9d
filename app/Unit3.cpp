// Unit3.cpp: the stock-item catalogue and its picks.
#include "app/Unit3.h"

#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

// Shows the shared query DataModule6->inventory_items with a search inside marka and sorting by
// its first two columns, both as a list to edit and as a picker. Whoever opens the form sets Tag
// first: 0 lets Button2Click edit the item in Form7, while 3, 4, 5, 33 and 63 make it write the
// current item into a calling form, found by name, and then close. FormShow opens the query, and
// FormClose closes it and resets NomId.
TFormObject<TForm3> Form3("Form3");

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {}

TForm3::~TForm3()
{
  if (Form3 == this)
    Form3 = nullptr;
}

void TForm3::Loaded()
{
  inherited::Loaded();
  DBGridEh1 = OwnedComponent<TDBGridEh>(this, "DBGridEh1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Panel6 = OwnedComponent<TPanel>(this, "Panel6");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  pt_cnt = OwnedComponent<TADOQuery>(this, "pt_cnt");
}

// ---------------------------------------------------------------------------
// Shared with the chooser

static const char* const ByNameAsc = "marka, s_nom ASC";

// The search text left in the box is applied again, so the list agrees with what the box shows.
void ShowCatalogueList(TCustomADODataSet* Items, TEdit* Search)
{
  Items->Open();
  Items->SetSort(QString::fromLatin1(ByNameAsc));
  SetContainsFilter(Items, QStringLiteral("marka"), Search->Text());
}

// The sort is set only when it differs, so a list already in name order is not sorted again.
void SortCatalogueByName(TCustomADODataSet* Items)
{
  Items->Open();
  if (Items->Sort() != QString::fromLatin1(ByNameAsc))
    Items->SetSort(QString::fromLatin1(ByNameAsc));
}

// The direction is read back from the sort text, so both columns share it. From "marka, s_nom ASC"
// a click on column 0 gives "marka DESC, s_nom ASC", and a second click goes back. A click on
// column 1 while marka is descending gives "s_nom, marka ASC". Other columns leave the order as it
// is.
void SortCatalogueByTitle(TCustomADODataSet* Items, Integer ColumnIndex)
{
  const bool Descending = Items->Sort().contains(QStringLiteral("DESC"));
  if (ColumnIndex == 0)
    Items->SetSort(Descending ? QString::fromLatin1(ByNameAsc) : QStringLiteral("marka DESC, s_nom ASC"));
  else if (ColumnIndex == 1)
    Items->SetSort(Descending ? QStringLiteral("s_nom, marka ASC") : QStringLiteral("s_nom DESC, marka ASC"));
}

// The arrows move the list while the focus stays in the search box. Zeroing the key keeps the box
// from acting on it too.
void CatalogueSearchKeyDown(TDataSet* Items, Word& Key)
{
  if (Key == VK_UP) {
    Items->Prior();
    Key = 0;
  } else if (Key == VK_DOWN) {
    Items->Next();
    Key = 0;
  }
}

static String TrimmedText(TDataSet* Items, const char* Field)
{
  return Trim(Items->FieldByName(QString::fromLatin1(Field))->AsString());
}

static Integer IntegerOf(TDataSet* Items, const char* Field)
{
  return Items->FieldByName(QString::fromLatin1(Field))->AsInteger();
}

static void SetCallerText(TComponent* Caller, const char* Box, const String& Text)
{
  OwnedComponent<TEdit>(Caller, Box)->SetText(Text);
}

static void SetCallerLabel(TComponent* Caller, const char* Label, const String& Text)
{
  OwnedComponent<TLabel>(Caller, Label)->SetCaption(Text);
}

// The caller is reached by form, box and property names given as strings, so renaming any of them
// there breaks the pick without a compile error. False means the form does not exist and nothing
// was written.
bool PickRouteMaterial(TDataSet* Items)
{
  TComponent* Route = FormObject("Form33");
  if (!Route)
    return false;
  SetCallerText(Route, "Edit4", TrimmedText(Items, "marka"));
  SetOrdProp(Route, QStringLiteral("MaterialId"), IntegerOf(Items, "id"));
  return true;
}

// ---------------------------------------------------------------------------
// Form events

void TForm3::FormCreate(TObject*) { CommonFormSetup(this); }

// Button2 is left enabled because it also makes the picks; its editing branch checks the right by
// itself.
void TForm3::FormShow(TObject*)
{
  // A picker reaches the catalogue also for a login without the books.
  for (TButton* Edits : {Button1, Button3})
    Edits->SetEnabled(SignedInUser.Rights.Books);
  ShowCatalogueList(DataModule6->inventory_items, Edit1);
}

// Every activation, a dialog closing over the list's included, sorts it by
// name again; the commands come back to their row by its id.
void TForm3::FormActivate(TObject*)
{
  SortCatalogueByName(DataModule6->inventory_items);
  if (Edit1->Visible())
    Edit1->SetFocus();
}

void TForm3::FormClose(TObject*, TCloseAction&)
{
  DataModule6->inventory_items->Close();
  // -1 stands for no preset kind. Without the reset, the kind from the kinds book would be preset
  // for new items at the next opening.
  NomId = -1;
}

void TForm3::Edit1Change(TObject*)
{
  SetContainsFilter(DataModule6->inventory_items, QStringLiteral("marka"), Edit1->Text());
}

void TForm3::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  CatalogueSearchKeyDown(DataModule6->inventory_items, Key);
}

void TForm3::DBGridEh1TitleClick(TColumnEh* Column)
{
  SortCatalogueByTitle(DataModule6->inventory_items, Column->Index());
}

// ---------------------------------------------------------------------------
// Commands

static void OpenItemTables()
{
  // These tables feed the lists of the item dialog and have to be open before its keys are set.
  Form7->msm->Open();
  Form7->operation_state->Open();
  Form7->nomenclature->Open();
}

static void CloseItemTables()
{
  Form7->msm->Close();
  Form7->operation_state->Close();
  Form7->nomenclature->Close();
}

void TForm3::Button1Click(TObject*)
{
  // Checked here as well as by the disabled button, for any other way to this command.
  if (!ActionAllowed(SignedInUser.Rights.Books))
    return;
  TADOQuery* Items = DataModule6->inventory_items;
  // Taken before the dialog, since its closing activates this form again and that may re-sort the
  // list.
  const TListPlace Place = ListPlace(Items);
  for (TEdit* Box : {Form7->Edit1, Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6})
    Box->Clear();
  OpenItemTables();
  // Runs on every way out, an exception included: the dialog's tables are closed first, then the
  // list returns to its row.
  ScopeExit Done([&] {
    CloseItemTables();
    ReturnToPlace(Items, Place);
  });
  // The kind chosen in the kinds book, or -1 when the catalogue was opened without one.
  Form7->combo_nomenclature->SetKeyValue(NomId);
  // Form7 gets Tag 1 for a new item and 2 for a change of the current one.
  Form7->SetTag(1);
  Form7->ShowModal();
}

// A null reference is passed on as Null and not as a number, so the box does not look for a key
// the item never had.
static Variant KeyOf(TDataSet* Items, const char* Field)
{
  TField* F = Items->FieldByName(QString::fromLatin1(Field));
  return F->IsNull() ? Variant(Null) : Variant(F->AsInteger());
}

// Expects a current row: Button2Click has already checked that the list is not empty, remembered
// the place and asked for the right.
void TForm3::EditItem()
{
  TADOQuery* Items = DataModule6->inventory_items;
  OpenItemTables();
  ScopeExit Done([] { CloseItemTables(); });
  Form7->SetTag(2);
  Form7->Edit1->SetText(TrimmedText(Items, "marka"));
  Form7->Edit2->SetText(TrimmedText(Items, "massa"));
  Form7->Edit3->SetText(TrimmedText(Items, "width"));
  Form7->Edit4->SetText(TrimmedText(Items, "thick"));
  Form7->Edit5->SetText(TrimmedText(Items, "ral_cons"));
  Form7->Edit6->SetText(TrimmedText(Items, "massa_kg"));
  Form7->combo_nomenclature->SetKeyValue(KeyOf(Items, "id_nom"));
  Form7->cb_operation_state->SetKeyValue(KeyOf(Items, "id_type"));
  Form7->cb_msm->SetKeyValue(KeyOf(Items, "id_msm"));
  Form7->ShowModal();
}

// The production-request line takes only an item that has a route.
bool TForm3::PickForRequestLine()
{
  TADOQuery* Items = DataModule6->inventory_items;
  TComponent* Line = FormObject("Form44");
  if (!Line)
    return false;
  // The query is closed before its parameter changes, so that opening it counts the routes of this
  // item and not of the one tried before.
  pt_cnt->Close();
  pt_cnt->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(IntegerOf(Items, "id"));
  pt_cnt->Open();
  const Int64 Routes = pt_cnt->FieldByName(QStringLiteral("cnt"))->AsLargeInt();
  pt_cnt->Close();
  // With a count of 0 nothing is written to the line and the catalogue stays open, so another item
  // can be picked.
  if (Routes <= 0) {
    Application->MessageBox(QStringLiteral("Техпроцесс не найден!"), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return false;
  }
  SetCallerText(Line, "Edit2", TrimmedText(Items, "marka"));
  SetOrdProp(Line, QStringLiteral("ItemId"), IntegerOf(Items, "id"));
  SetCallerLabel(Line, "Label2", Items->FieldByName(QStringLiteral("s_identification"))->AsString());
  // The property is set as an ordinal, so the flag is passed as 1 or 0.
  SetOrdProp(Line, QStringLiteral("Ral"), FieldFlag(Items->FieldByName(QStringLiteral("ral"))) ? 1 : 0);
  // Here the material is the item's id_gds; for Form63 in Button2Click it is the item's own id.
  SetOrdProp(Line, QStringLiteral("MaterialId"), IntegerOf(Items, "id_gds"));
  return true;
}

// "Изменить" and a double-click: the dialog from the menu and the kinds
// book; the chosen item written into the form that asked for it otherwise.
void TForm3::Button2Click(TObject*)
{
  TADOQuery* Items = DataModule6->inventory_items;
  if (Items->IsEmpty())
    return;
  const TListPlace Place = ListPlace(Items);
  // Covers both the edit and the picks, whichever return is taken. After an edit it runs once
  // EditItem has closed the dialog's tables.
  ScopeExit Restore([&] { ReturnToPlace(Items, Place); });
  bool Picked = false;
  switch (Tag()) {
  case 0:
    // Only editing needs the books right; the picking cases go through without it.
    if (ActionAllowed(SignedInUser.Rights.Books))
      EditItem();
    return;
  // Tags 3 and 33 both serve Form33: 3 fills its material, Edit4 and MaterialId, and 33 fills its
  // item, Edit2, Edit3 and ItemId.
  case 3:
    Picked = PickRouteMaterial(Items);
    break;
  case 33:
    if (TComponent* Route = FormObject("Form33")) {
      SetCallerText(Route, "Edit2", TrimmedText(Items, "marka"));
      SetCallerText(Route, "Edit3", TrimmedText(Items, "marka"));
      SetOrdProp(Route, QStringLiteral("ItemId"), IntegerOf(Items, "id"));
      Picked = true;
    }
    break;
  case 4:
    if (TComponent* Line = FormObject("Form40")) {
      SetCallerText(Line, "Edit2", TrimmedText(Items, "marka"));
      SetOrdProp(Line, QStringLiteral("ItemId"), IntegerOf(Items, "id"));
      // This caller also takes the item's id_msm, along with its s_identification as the label
      // text.
      SetOrdProp(Line, QStringLiteral("MsmId"), IntegerOf(Items, "id_msm"));
      SetCallerLabel(Line, "Label5", TrimmedText(Items, "s_identification"));
      Picked = true;
    }
    break;
  case 5:
    Picked = PickForRequestLine();
    break;
  case 63:
    // The purchase line buys the chosen material itself.
    if (TComponent* Line = FormObject("Form63")) {
      SetCallerText(Line, "Edit2", TrimmedText(Items, "marka"));
      SetOrdProp(Line, QStringLiteral("ItemId"), IntegerOf(Items, "id"));
      SetCallerLabel(Line, "Label2", Items->FieldByName(QStringLiteral("s_identification"))->AsString());
      SetOrdProp(Line, QStringLiteral("Ral"), FieldFlag(Items->FieldByName(QStringLiteral("ral"))) ? 1 : 0);
      SetOrdProp(Line, QStringLiteral("MaterialId"), IntegerOf(Items, "id"));
      Picked = true;
    }
    break;
  default:
    break;
  }
  // Picked stays false when the calling form does not exist, the item has no route or the Tag is
  // unknown, and the catalogue then stays open.
  if (Picked)
    Close();
}

void TForm3::Button3Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Books))
    return;
  DeleteListRow(DataModule6->inventory_items,
                QStringLiteral("delete from cmn_inventory_items.inventory_items where id=:id"));
}

// The routes list for this item, where "Добавить" makes a route of it. The
// list is not shown again while it is on screen already (the catalogue
// opened from inside it).
void TForm3::DBGridEh1Columns12CellButtons0Click(TObject*, bool& Handled)
{
  Handled = true;
  TADOQuery* Items = DataModule6->inventory_items;
  // The form is looked up by name, and a missing one gives null, which ends the command on the
  // next check.
  auto* Routes = dynamic_cast<TCustomForm*>(FormObject("Form4"));
  if (Items->IsEmpty() || !Routes || Routes->Visible())
    return;
  TADOQuery* RouteList = DataModule6->proc_tech;
  // Set before the list is opened, so it comes up already limited; for item 57 the filter is
  // id_inventory_items=57.
  RouteList->SetFilter(QStringLiteral("id_inventory_items=%1").arg(IntegerOf(Items, "id")));
  RouteList->SetFilteredValue(true);
  // The route list and its form are shared, so the Tag, the open state and the filtering are
  // undone even if opening or showing throws.
  ScopeExit Restore([&] {
    Routes->SetTag(0);
    RouteList->Close();
    RouteList->SetFilteredValue(false);
  });
  RouteList->Open();
  // The item's id and name must reach the routes form before it is shown, because ShowModal
  // returns only after it closes.
  SetOrdProp(Routes, QStringLiteral("ItemId"), IntegerOf(Items, "id"));
  SetStrProp(Routes, QStringLiteral("ItemName"), Items->FieldByName(QStringLiteral("marka"))->AsString());
  Routes->SetTag(2);
  Routes->ShowModal();
}

void RegisterUnit3Classes()
{
  // Registered as a property, NomId can also be set by name, the way this form sets ItemId on its
  // callers.
  RegisterClassInfo<TForm3, TForm>("TForm3")
    .Property("NomId", &TForm3::NomId, [](TForm3* F, Integer V) { F->NomId = V; })
    .Handler("FormCreate", &TForm3::FormCreate)
    .Handler("FormShow", &TForm3::FormShow)
    .Handler("FormActivate", &TForm3::FormActivate)
    .Handler("FormClose", &TForm3::FormClose)
    .Handler("Edit1Change", &TForm3::Edit1Change)
    .Handler("Edit1KeyDown", &TForm3::Edit1KeyDown)
    .Handler("Button1Click", &TForm3::Button1Click)
    .Handler("Button2Click", &TForm3::Button2Click)
    .Handler("Button3Click", &TForm3::Button3Click)
    .Handler("DBGridEh1TitleClick", &TForm3::DBGridEh1TitleClick)
    .Handler("DBGridEh1Columns12CellButtons0Click", &TForm3::DBGridEh1Columns12CellButtons0Click);
}
