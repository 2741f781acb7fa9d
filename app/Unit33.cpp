// Unit33.cpp: the route dialog.
#include "app/Unit33.h"

#include "app/Project1.h"
#include "app/Unit10.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

// Edits one process route: a header with product, name and material, the list of its operations
// and their total. Button6 and Button7 save through SaveHeader, which inserts or updates the route
// and, after an insert, points the operation and total queries at the new id. Operations are added
// and changed in Form10, and the total is queried again afterwards. Product and material are
// picked in other forms shown modally, which get a pick code in their Tag; ItemId and MaterialId
// hold the picked ids until the header is saved.
TFormObject<TForm33> Form33("Form33");

// The three texts differ only in their condition and in one blank.
#define ROUTE_ITEMS_COLUMNS                                                                                      \
  "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, " \
  "s_identification,"
// The join to pt2 gives one row per route of an item: an item with two routes appears twice, with
// tp_cnt 2 on both rows. The left joins keep items that have no route, kind or type row.
#define ROUTE_ITEMS_FROM                                                                                          \
  "(select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) as tp_cnt, "       \
  "pt2.id_gds, ii2.marka as s_caption_gds  from cmn_inventory_items.inventory_items ii left join "                \
  "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on "          \
  "ii.id_nom = n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "      \
  "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
// In all three conditions a null id_type fails the comparison, so an item without a type is not
// listed.
const char* const RouteProductSql = ROUTE_ITEMS_COLUMNS ROUTE_ITEMS_FROM "ii.id_type <> 0";
const char* const RouteMaterialSql = ROUTE_ITEMS_COLUMNS " " ROUTE_ITEMS_FROM "ii.id_type <> -1";
const char* const ChooserMaterialSql = ROUTE_ITEMS_COLUMNS " " ROUTE_ITEMS_FROM "ii.id_type <> 1 and ii.id_type <> 3";
#undef ROUTE_ITEMS_COLUMNS
#undef ROUTE_ITEMS_FROM

// The route name's column holds this many characters.
static const int RouteNameLength = 254;

TForm33::TForm33(TComponent* AOwner) : TForm(AOwner) {}

TForm33::~TForm33()
{
  if (Form33 == this)
    Form33 = nullptr;
}

void TForm33::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Edit4 = OwnedComponent<TEdit>(this, "Edit4");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  price = OwnedComponent<TDBText>(this, "price");
  Button6 = OwnedComponent<TButton>(this, "Button6");
  DBGrid1 = OwnedComponent<TDBGridEh>(this, "DBGrid1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button7 = OwnedComponent<TButton>(this, "Button7");
  Button8 = OwnedComponent<TButton>(this, "Button8");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  DataSource2 = OwnedComponent<TDataSource>(this, "DataSource2");
  full_price = OwnedComponent<TADOQuery>(this, "full_price");
}

void TForm33::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// A missing form gives a null cast and counts as not on screen, so callers that need the form must
// check for it separately.
static bool IsOnScreen(TComponent* Form)
{
  auto* Shown = dynamic_cast<TCustomForm*>(Form);
  return Shown && Shown->Showing();
}

// Once per showing, not on every activation: a pick that closes must leave
// the dialog as the pick made it. Reached through the catalogue, the product
// is the catalogue's own item and the catalogue cannot be shown a second
// time to change it.
void TForm33::FormShow(TObject*)
{
  // With the catalogue on screen, the product button is off and the material button depends on
  // Form303 being there. With it off screen, both are on.
  TComponent* Catalogue = FormObject("Form3");
  Button4->SetEnabled(Catalogue && !IsOnScreen(Catalogue));
  Button5->SetEnabled(Catalogue && (!IsOnScreen(Catalogue) || FormObject("Form303")));
}

// The query is closed while its parameter changes, so the reopened total belongs to the given
// route.
void TForm33::OpenTotal(Integer Route)
{
  full_price->Close();
  full_price->Parameters()->ParamByName(QStringLiteral("id_pt"))->SetValue(Route);
  full_price->Open();
}

// Runs the total again with the id_pt set by the last OpenTotal, so that one has to come first.
void TForm33::ReopenTotal()
{
  full_price->Close();
  full_price->Open();
}

void TForm33::OpenOperations(Integer Route)
{
  TADOQuery* Operations = DataModule6->operation;
  Operations->Close();
  Operations->Parameters()->ParamByName(QStringLiteral("id_proc_tech"))->SetValue(Route);
  Operations->Open();
}

void TForm33::EnableOperations(bool Enabled)
{
  // Button6 is left out, so the header can still be saved while the operations are disabled; a
  // successful save then enables them.
  for (TButton* Button : {Button1, Button2, Button3, Button7})
    Button->SetEnabled(Enabled);
}

void TForm33::CloseQueries()
{
  DataModule6->operation->Close();
  full_price->Close();
}

static void RefuseHeader(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// The new route's id is the one its own INSERT answers, whatever other
// clients insert meanwhile; the saved texts change only once the statement
// went through.
bool TForm33::SaveHeader()
{
  TADOQuery* Routes = DataModule6->proc_tech;
  // Taken before the list is reopened below, since closing it loses the position.
  const TListPlace Place = ListPlace(Routes);
  const String Item = Edit2->Text(), Name = Edit3->Text(), Material = Edit4->Text();
  if (Item.isEmpty() && Name.isEmpty() && Material.isEmpty())
    return true;
  // The texts are compared untrimmed, so an added trailing blank counts as a change. A route
  // without an id counts as changed even when the texts match.
  const bool Changed = Item != SavedItem || Name != SavedName || Material != SavedMaterial || RouteId == 0;
  if (!Changed)
    return true;
  // A text in the box is not enough: an id of 0 means that no item or material was picked.
  if (Trim(Item).isEmpty() || Trim(Name).isEmpty() || Trim(Material).isEmpty() || ItemId == 0 || MaterialId == 0) {
    RefuseHeader(QStringLiteral("Все поля должны быть заполнены."));
    return false;
  }
  // The limit applies to the trimmed name, which is what gets stored: 254 letters and a trailing
  // blank pass, 255 letters do not.
  if (Trim(Name).size() > RouteNameLength) {
    RefuseHeader(QStringLiteral("Наименование ТП длиннее %1 символов.").arg(RouteNameLength));
    return false;
  }
  if (Application->MessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return true;
  // Tags 1 and 11 mark a new route; other values update the route in RouteId.
  if (Tag() == 1 || Tag() == 11) {
    const Variant Id = ExecuteScalar(
      QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds)"
                     "VALUES(:s_caption, :id_inventory_items, :id_gds) returning id"),
      {{"s_caption", Trim(Name)}, {"id_inventory_items", ItemId}, {"id_gds", MaterialId}});
    RouteId = Id.AsInteger();
    GroupBox1->SetCaption(QStringLiteral("Техпроцесс № ") + IntToStr(RouteId));
    OpenOperations(RouteId);
    OpenTotal(RouteId);
    // From here on the route exists, so the next save has to update it instead of inserting a
    // second one.
    SetTag(0);
  } else {
    // A refused update leaves ReadHeader and the saved texts as they were, so the edit still
    // counts as unsaved.
    if (!UpdateRowAsRead(QStringLiteral("mnf_proc_tech.proc_tech"), RouteId, ReadHeader,
                         QStringLiteral("UPDATE mnf_proc_tech.proc_tech SET s_caption=:s_caption, "
                                        "id_inventory_items=:id_inventory_items, id_gds=:id_gds where id=:id"),
                         {{"s_caption", Trim(Name)}, {"id_inventory_items", ItemId}, {"id_gds", MaterialId},
                          {"id", RouteId}}))
      return false;
  }
  // What the dialog wrote is what the user now sees of the route.
  ReadHeader = TRowAsRead();
  // The next update is given these values as the row last read; keeping the old ones would make it
  // compare with texts this save has replaced.
  ReadHeader.Columns = {{QStringLiteral("s_caption"), Trim(Name)},
                        {QStringLiteral("id_inventory_items"), ItemId},
                        {QStringLiteral("id_gds"), MaterialId}};
  SavedItem = Item;
  SavedName = Name;
  SavedMaterial = Material;
  if (Routes->Active()) {
    Routes->Close();
    Routes->Open();
  }
  EnableOperations(true);
  if (Routes->Active() && !Routes->IsEmpty())
    ReturnToPlace(Routes, Place);
  return true;
}

void TForm33::Button6Click(TObject*) { SaveHeader(); }

// A refused header keeps the dialog, and with it what was typed.
void TForm33::Button7Click(TObject*)
{
  if (SaveHeader())
    Close();
}

void TForm33::Button1Click(TObject*)
{
  if (ItemId == 0 || MaterialId == 0) {
    RefuseHeader(QStringLiteral("Необходимо выбрать издение и материал."));
    return;
  }
  // The new operation belongs to RouteId. The inner block makes FinishNewOperation run as soon as
  // the dialog ends, even by an exception, and before the total is read again.
  Form10->PrepareNewOperation(RouteId);
  {
    ScopeExit After([] { Form10->FinishNewOperation(); });
    Form10->ShowModal();
  }
  ReopenTotal();
}

void TForm33::Button2Click(TObject*)
{
  TADOQuery* Operations = DataModule6->operation;
  if (!Operations->Active() || Operations->IsEmpty())
    return;
  const TListPlace Place = ListPlace(Operations);
  Form10->SetTag(0);
  Form10->TypeId = Operations->FieldByName(QStringLiteral("id_type"))->AsInteger();
  Form10->Edit1->SetText(Operations->FieldByName(QStringLiteral("orderby"))->AsString());
  Form10->Edit2->SetText(Operations->FieldByName(QStringLiteral("s_type"))->AsString());
  Form10->Edit3->SetText(Operations->FieldByName(QStringLiteral("price"))->AsString());
  // Opened before the key is set, so the lookup has its rows, and closed again when the inner
  // block ends.
  Form10->operation_state->Open();
  Form10->cb_operation_state->SetKeyValue(Operations->FieldByName(QStringLiteral("id_state"))->AsInteger());
  {
    ScopeExit After([&] { Form10->operation_state->Close(); });
    Form10->ShowModal();
  }
  if (!Operations->IsEmpty())
    ReturnToPlace(Operations, Place);
  ReopenTotal();
}

void TForm33::Button3Click(TObject*)
{
  DeleteCurrentRow(DataModule6->operation, QStringLiteral("Удалить строку?"),
                   QStringLiteral("delete from mnf_operation.operation where id=:id"));
  // The total comes from a query of its own, so it does not follow a change in the operations list
  // by itself.
  ReopenTotal();
}

static TButton* ButtonOf(TComponent* Form, const char* Name)
{
  return OwnedComponent<TButton>(Form, Name);
}

// Shows the catalogue to pick an item with PickCode over the stock items of
// Sql; its buttons, caption and query are put back afterwards. Never a
// second time while it is on screen below.
static void PickFromCatalogue(Integer PickCode, const char* Sql)
{
  auto* Catalogue = dynamic_cast<TCustomForm*>(FormObject("Form3"));
  // A form that is already showing cannot be shown modally again, and the swap below would replace
  // the query under the visible list.
  if (!Catalogue || Catalogue->Showing())
    return;
  TButton* Add = ButtonOf(Catalogue, "Button1");
  TButton* Change = ButtonOf(Catalogue, "Button2");
  TButton* Delete = ButtonOf(Catalogue, "Button3");
  TADOQuery* Items = DataModule6->inventory_items;
  // The text is kept before anything changes. The guard is set up ahead of the changes, so a
  // failing Open also puts back the buttons and the query text. The query itself is left closed.
  const String Kept = Items->SQL()->Text();
  ScopeExit Restore([&] {
    Add->SetVisible(true);
    Delete->SetVisible(true);
    Change->SetCaption(QStringLiteral("Изменить"));
    Items->Close();
    Items->SQL()->SetText(Kept);
  });
  Add->SetVisible(false);
  Delete->SetVisible(false);
  Change->SetCaption(QStringLiteral("Выбрать"));
  Items->Close();
  Items->SQL()->SetText(QString::fromUtf8(Sql));
  Items->Open();
  // The catalogue's pick button reads the code from Tag, so it is set before the form is shown.
  Catalogue->SetTag(PickCode);
  Catalogue->ShowModal();
}

void TForm33::Button4Click(TObject*) { PickFromCatalogue(33, RouteProductSql); }

// While the catalogue is on screen below (the routes list was opened from
// it), the material comes from the chooser; the chooser keeps the text.
void TForm33::Button5Click(TObject*)
{
  // In this branch the catalogue is free or missing; PickFromCatalogue returns without doing
  // anything when it is missing.
  if (!IsOnScreen(FormObject("Form3"))) {
    PickFromCatalogue(3, RouteMaterialSql);
    return;
  }
  auto* Chooser = dynamic_cast<TCustomForm*>(FormObject("Form303"));
  if (!Chooser || Chooser->Showing())
    return;
  ButtonOf(Chooser, "Button2")->SetCaption(QStringLiteral("Выбрать"));
  TADOQuery* Items = OwnedComponent<TADOQuery>(Chooser, "inventory_items");
  // The chooser's own query is used, so the catalogue below keeps its text and rows. The query is
  // opened with the new text before the form comes up.
  Items->Close();
  Items->SQL()->SetText(QString::fromUtf8(ChooserMaterialSql));
  Items->Open();
  Chooser->SetTag(3);
  Chooser->ShowModal();
}

void RegisterUnit33Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm33;
  // The three ids are registered as properties so that a picking form can write them by name;
  // renaming one here would break such a pick.
  RegisterClassInfo<F, TForm>("TForm33")
    .Property("ItemId", &F::ItemId, [](F* Form, Integer V) { Form->ItemId = V; })
    .Property("RouteId", &F::RouteId, [](F* Form, Integer V) { Form->RouteId = V; })
    .Property("MaterialId", &F::MaterialId, [](F* Form, Integer V) { Form->MaterialId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormShow", &F::FormShow)
    .Handler("Button6Click", &F::Button6Click)
    .Handler("Button7Click", &F::Button7Click)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("Button5Click", &F::Button5Click);
}
