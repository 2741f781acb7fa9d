// Unit40.cpp: the receipt-line dialog.
#include "app/documents/Unit40.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit48.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"

// Takes the item, quantity and price of one receipt line and writes them to stk_stocks.spec_in.
// Form38 prepares the boxes and keys and sets Tag: 1 inserts into the order in Form38->OrderId,
// any other value updates the line in LineId. The catalogue's pick supplies ItemId and MsmId,
// while quantity and price are typed and checked in Button1Click. After a successful write the
// dialog reopens Form38's list, so Form38 must still have its query in use.
TFormObject<TForm40> Form40("Form40");

TForm40::TForm40(TComponent* AOwner) : TForm(AOwner) {}

TForm40::~TForm40()
{
  if (Form40 == this)
    Form40 = nullptr;
}

void TForm40::Loaded()
{
  inherited::Loaded();
  BindOwned(this, GroupBox1, "GroupBox1", Edit2, "Edit2", Button5, "Button5", Edit3, "Edit3", Edit4, "Edit4", Label5,
            "Label5", Button1, "Button1", Button2, "Button2");
}

void TForm40::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// Form38 empties the edit boxes before adding but not this label, so the unit is cleared here;
// otherwise the next line would open with the unit of the last item.
void TForm40::FormClose(TObject*, TCloseAction&) { Label5->SetCaption(String()); }

// Every item but blanks and the placeholder item 0, with every field the
// catalogue's list binds.
static const char* const ReceiptItemSql =
  "SELECT os.s_caption as s_type, ii.marka, massa, ii.massa_kg, width, ral, ral_cons, thick, ii.id, id_nom,  n.s_caption s_nom, "
  "ii.id_type, ii.id_msm, (select count(pt.id) from  mnf_proc_tech.proc_tech pt where pt.id_inventory_items = ii.id) "
  "as tp_cnt, (CASE ral WHEN true THEN '+' END) as s_ral, m.s_identification, n.s_caption, NULL as s_caption_gds, "
  "0::t_id as id_gds, 0.0 as cost_price FROM cmn_inventory_items.inventory_items ii left join "
  "cmn_inventory_items.nomenclature n on  ii.id_nom = n.id left join cmn_msm.msm m on ii.id_msm = m.id left join "
  "mnf_operation.operation_state os on os.id = ii.id_type where ii.id_type != 1 and ii.id<>0 order by ii.marka";

// The pick fills ItemId and MsmId besides the visible name, and the write uses these keys, not the
// text.
void TForm40::Button5Click(TObject*) { PickFromCatalogue(ReceiptItemSql, 4); }

// Filters typing only; text that arrives in another way is checked by BoxNumber when the line is
// written.
void TForm40::Edit3KeyPress(TObject*, QChar& Key) { NumberBoxKeyPress(Key); }

// The text is read as UTF-8, so the literals passed to it must be stored in that encoding.
static void RefuseLine40(const char* Text)
{
  Application->MessageBox(QString::fromUtf8(Text), QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// A pasted text that is no number is refused here, not by the server; a
// changed line takes its new item's unit, and a posted one stays as it is.
void TForm40::Button1Click(TObject*)
{
  // ItemId is tested besides the text of Edit2, because a name in the box does not prove that an
  // item was picked; 0 means none.
  if (Trim(Edit2->Text()).isEmpty() || Trim(Edit3->Text()).isEmpty() || Trim(Edit4->Text()).isEmpty() ||
      ItemId == 0) {
    RefuseLine40("Все поля должны быть заполнены!");
    return;
  }
  String Quantity, Price;
  // The boxes are checked in turn, and the first bad one ends the check. Both numbers remain text
  // up to the server, which casts them to numeric, so this method does no floating-point
  // arithmetic on them.
  if (!BoxNumber(Edit3, "Количество", Quantity) || !BoxNumber(Edit4, "Цена", Price))
    return;
  // BoxNumber accepts the text as a number, but a receipt must also bring something in: "0" stops
  // here and the cursor goes back to the quantity. Price has no such test in this method.
  if (!AboveZero(Quantity)) {
    RefuseLine40("Количество не может быть 0!");
    Edit3->SetFocus();
    return;
  }
  const bool Added = Tag() == 1;
  bool Written = true;
  if (Added)
    Written = RunListWrite(Form38->spec_in, [&] {
      // A unit of 0 means that none was given: nullif turns 0 into NULL, and coalesce then takes
      // the unit from the item's catalogue row. With MsmId 7 the line keeps 7; with MsmId 0 it
      // gets the item's own id_msm.
      ExecuteCommand(QStringLiteral("INSERT INTO stk_stocks.spec_in(id_gds, id_stock_in, id_msm, cnt_gds, price) "
                                    "VALUES(:id_gds, :id_stock_in, coalesce(nullif(:id_msm, 0), (SELECT id_msm FROM "
                                    "cmn_inventory_items.inventory_items WHERE id = :id_gds)), CAST(:cnt AS numeric), "
                                    "CAST(:price AS numeric))"),
                     {{"id_gds", ItemId}, {"id_stock_in", Form38->OrderId}, {"id_msm", MsmId}, {"cnt", Quantity},
                      {"price", Price}});
    });
  // Changed only over the line as the list showed it, and never once posted.
  else if (!UpdateRowAsRead(QStringLiteral("stk_stocks.spec_in"), LineId,
                            RowAsRead(Form38->spec_in, {{"id_gds", nullptr}, {"id_stock_in", nullptr}, {"id_msm", nullptr},
                                                        {"cnt_gds", nullptr}, {"price", nullptr}, {"accept", nullptr}}),
                            QStringLiteral("UPDATE stk_stocks.spec_in SET id_gds=:id_gds, id_stock_in=:id_stock_in, "
                                           "id_msm=(SELECT id_msm FROM cmn_inventory_items.inventory_items WHERE id = "
                                           ":id_gds), cnt_gds=CAST(:cnt AS numeric), price=CAST(:price AS numeric) "
                                           "where id=:id and not accept"),
                            {{"id_gds", ItemId}, {"id_stock_in", Form38->OrderId}, {"cnt", Quantity},
                             {"price", Price}, {"id", LineId}}))
    return;
  // Not known to be written: the clerk checks the list before a second try.
  if (!Written) {
    // Closes without rereading the list, since whether the insert took place is not known. A
    // failed update does not come here: it has returned above and left the dialog open.
    Close();
    return;
  }
  ReopenAtRow(Form38->spec_in);
  Close();
}

void RegisterUnit40Classes()
{
  using F = TForm40;
  // Published under these names, the three keys can be set by code that knows the form only by
  // name, in the way Unit41 sets RequestId on Form68.
  RegisterClassInfo<F, TForm>("TForm40")
    .Property("ItemId", &F::ItemId, [](F* Form, Integer V) { Form->ItemId = V; })
    .Property("MsmId", &F::MsmId, [](F* Form, Integer V) { Form->MsmId = V; })
    .Property("LineId", &F::LineId, [](F* Form, Integer V) { Form->LineId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormClose", &F::FormClose)
    .Handler("Button5Click", &F::Button5Click)
    .Handler("Edit3KeyPress", &F::Edit3KeyPress)
    .Handler("Button1Click", &F::Button1Click);
}
