// Unit63.cpp: the purchase-line dialog.
#include "app/documents/Unit63.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit62.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

// Takes one purchase line from the user and inserts it into the request that Form62 has open.
// Button5Click starts the catalogue pick, whose choice arrives through the registered properties,
// above all MaterialId. Button1Click then checks the boxes, and inside one transaction locks the
// request, asks AlreadyListed and inserts. Only after that are the lists behind the dialog
// reopened and the dialog closed. The caller must set Form62->PurchaseDocId and a Tag of 1
// beforehand.
TFormObject<TForm63> Form63("Form63");

// The left joins keep an item that has no type, nomenclature or proc_tech row; its joined columns
// are then null. Id 0 is left out because MaterialId uses 0 for "none chosen".
const char* const PurchaseMaterialSql =
  "select ii.*, (CASE ii.ral WHEN true THEN 'Да' END) as s_ral, it.s_caption as s_type, n.s_caption as s_nom, "
  "s_identification, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) "
  "as tp_cnt,pt2.id_gds, ii2.marka as s_caption_gds from cmn_inventory_items.inventory_items ii left join "
  "cmn_inventory_items.ii_type it on ii.id_type = it.id left join cmn_inventory_items.nomenclature n on ii.id_nom = "
  "n.id left join  cmn_msm.msm m on m.id = ii.id_msm left join mnf_proc_tech.proc_tech pt2 on "
  "ii.id=pt2.id_inventory_items left join cmn_inventory_items.inventory_items ii2 on ii2.id=pt2.id_gds where "
  "ii.id_type = 0 and ii.id<>0 order by ii.marka";

TForm63::TForm63(TComponent* AOwner) : TForm(AOwner) {}

TForm63::~TForm63()
{
  // Cleared only when the global still points at this instance, so destroying another one leaves
  // it alone.
  if (Form63 == this)
    Form63 = nullptr;
}

void TForm63::Loaded()
{
  // The component pointers stay null until this has run. The names are strings and must match
  // those of the form's components.
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  cnt_ii = OwnedComponent<TADOQuery>(this, "cnt_ii");
}

void TForm63::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm63::Edit1KeyPress(TObject*, QChar& Key) { DecimalCommaKeyPress(Key); }

static void RefuseLine63(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

bool TForm63::AlreadyListed(Integer PurchaseDocId)
{
  // Closed first so that Open runs the query with the new parameter values.
  cnt_ii->Close();
  cnt_ii->Parameters()->ParamByName(QStringLiteral("id_gds"))->SetValue(MaterialId);
  cnt_ii->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(PurchaseDocId);
  cnt_ii->Open();
  // Closes the query on an exception too; on the normal path the count is read before the close.
  ScopeExit CloseCount([this] { cnt_ii->Close(); });
  return cnt_ii->FieldByName(QStringLiteral("cnt"))->AsInteger() >= 1;
}

// A material occurs once in a request: the request is locked while it is
// looked for and the line written, so two users cannot both add it.
void TForm63::Button1Click(TObject*)
{
  // The text in Edit2 is not enough: the insert writes MaterialId, so a name without an id is
  // refused as well.
  if (Trim(Edit2->Text()).isEmpty() || Trim(Edit3->Text()).isEmpty() || Trim(Edit1->Text()).isEmpty() ||
      MaterialId == 0) {
    RefuseLine63(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  String Quantity, Price;
  // The quantity is converted first, and the price is not looked at until the quantity has passed.
  if (!BoxNumber(Edit3, "Количество", Quantity) || !BoxNumber(Edit1, "Цена", Price))
    return;
  if (!AboveZero(Quantity)) {
    RefuseLine63(QStringLiteral("Количество не может быть 0!"));
    Edit3->SetFocus();
    return;
  }
  if (!AboveZero(Price)) {
    RefuseLine63(QStringLiteral("Цена не может быть 0"));
    Edit1->SetFocus();
    return;
  }
  if (Tag() != 1)
    return;
  const Integer PurchaseDocId = Form62->PurchaseDocId;
  // Kept outside the transaction so that the refusal is shown after the lock is gone, not while
  // other users wait on it.
  bool Listed = false;
  RunInTransaction([&] {
    // The lock has to come before the count. Counting first would let two users both find 0 and
    // both insert.
    ExecuteScalar(QStringLiteral("select id from stk_purchase.purchase_doc where id=:id for update"),
                  {{"id", PurchaseDocId}});
    Listed = AlreadyListed(PurchaseDocId);
    if (Listed)
      return;
    // Quantity and price travel as text and become numeric in the database, so 0.1 is not rounded
    // through a binary float.
    ExecuteCommand(QStringLiteral("INSERT INTO stk_purchase.purchase_spec(id_gds, cnt, id_purchase_doc, gds_price)"
                                  "VALUES(:id_gds, CAST(:cnt AS numeric), :id_purchase_doc, "
                                  "CAST(:gds_price AS numeric))"),
                   {{"id_gds", MaterialId}, {"cnt", Quantity}, {"id_purchase_doc", PurchaseDocId},
                    {"gds_price", Price}});
  });
  if (Listed) {
    RefuseLine63(QStringLiteral("Такая позиция есть в спецификации!"));
    return;
  }
  // Form60's list may be closed, and is reopened only if it was open.
  ReopenAtRow(Form62->purchase_spec);
  if (Form60->purchase_doc->Active())
    ReopenAtRow(Form60->purchase_doc);
  Close();
}

// The stock-item list in pick mode over the bought materials.
void TForm63::Button5Click(TObject*) { PickFromCatalogue(PurchaseMaterialSql, 63); }

void RegisterUnit63Classes()
{
  using F = TForm63;
  RegisterClassInfo<F, TForm>("TForm63")
    .Property("MaterialId", &F::MaterialId, [](F* Form, Integer V) { Form->MaterialId = V; })
    .Property("ItemId", &F::ItemId, [](F* Form, Integer V) { Form->ItemId = V; })
    .Property("Ral", &F::Ral, [](F* Form, Integer V) { Form->Ral = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Edit1KeyPress", &F::Edit1KeyPress)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button5Click", &F::Button5Click);
}
