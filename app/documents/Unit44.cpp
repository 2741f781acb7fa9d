// Unit44.cpp: the production request line dialog.
#include "app/documents/Unit44.h"

#include "app/Project1.h"
#include "app/Unit33.h"
#include "app/Unit6.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit48.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

#include <string>

// Collects one line for the request held in Form42 and inserts it into app_spec. Form42 resets the
// fields, sets the tag and opens the paint list; the product then comes from the Form3 catalogue,
// which is switched to a pick mode for the time of the choice. Saving runs CheckLine, then an
// insert that repeats the duplicate test, then rereads Form42's list and stands on the new line.
// ItemId links these steps: the cost lookup, the duplicate count and the insert all use it.
TFormObject<TForm44> Form44("Form44");

// RouteProductSql must end inside a WHERE clause, since the text added here starts with "and". The
// string has to stay a static defined above RequestProductSql, which points into its buffer; that
// pointer is null until this file's initialisers have run, so static initialisers elsewhere must
// not read it.
static const std::string RequestProductText = std::string(RouteProductSql) + " and ii.id <> 0 order by ii.marka";
const char* const RequestProductSql = RequestProductText.c_str();

TForm44::TForm44(TComponent* AOwner) : TForm(AOwner) {}

TForm44::~TForm44()
{
  if (Form44 == this)
    Form44 = nullptr;
}

void TForm44::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  LCB_ral = OwnedComponent<TDBLookupComboBox>(this, "LCB_ral");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  DBText1 = OwnedComponent<TDBText>(this, "DBText1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  DS_ral = OwnedComponent<TDataSource>(this, "DS_ral");
  DS_cost_price = OwnedComponent<TDataSource>(this, "DS_cost_price");
  cnt_ii = OwnedComponent<TADOQuery>(this, "cnt_ii");
  ral = OwnedComponent<TADOQuery>(this, "ral");
  cost_price = OwnedComponent<TADOQuery>(this, "cost_price");
}

void TForm44::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// With the query closed CostPriceOf gives zero, so the cost of one product is not carried over to
// the next line.
void TForm44::FormClose(TObject*, TCloseAction&) { cost_price->Close(); }

// A typed point is shown as the comma the number boxes use.
void TForm44::Edit3KeyPress(TObject*, QChar& Key) { DecimalCommaKeyPress(Key); }
void TForm44::Edit1KeyPress(TObject*, QChar& Key) { DecimalCommaKeyPress(Key); }

static void Refuse(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// The cost as the server gave it, written back unchanged with the line.
static Variant CostPriceOf(TADOQuery* Query)
{
  // A closed query, no row and a null cost all count as zero. CheckLine has already required a
  // price above zero, so in these cases the below-cost question is not asked.
  if (!Query->Active() || Query->IsEmpty())
    return Variant(Currency());
  TField* Field = Query->FieldByName(QStringLiteral("cost_price"));
  return Field->IsNull() ? Variant(Currency()) : Field->Value();
}

// The checks before the line is written, in the order the user meets them;
// false after the message that says why.
bool TForm44::CheckLine(String& Quantity, String& Price, Integer& Paint)
{
  // Trimmed, so a box holding only spaces counts as empty.
  if (Trim(Edit2->Text()).isEmpty() || Trim(Edit3->Text()).isEmpty() || Trim(Edit1->Text()).isEmpty()) {
    Refuse(QStringLiteral("Все поля должны быть заполнены!"));
    return false;
  }
  // Closed first so that Open runs the count with the new parameters. This is the early answer for
  // the user; the insert tests again at the moment of writing.
  cnt_ii->Close();
  cnt_ii->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(Form42->RequestId);
  cnt_ii->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(ItemId);
  cnt_ii->Open();
  const Int64 Present = cnt_ii->FieldByName(QStringLiteral("cnt"))->AsLargeInt();
  cnt_ii->Close();
  if (Present >= 1) {
    Refuse(QStringLiteral("Такая позиция есть в спецификации!"));
    return false;
  }
  // A product that needs no paint is stored with 0, even if a paint was picked in the box.
  Paint = 0;
  if (ItemNeedsRal != 0) {
    const Variant Key = LCB_ral->KeyValue();
    if (VarIsNull(Key) || VarIsEmpty(Key) || Key.AsInteger() <= 0) {
      Refuse(QStringLiteral("Необходимо указать RAL!"));
      return false;
    }
    Paint = Key.AsInteger();
  }
  // The digits go to the server as typed; only the warning below compares.
  if (!BoxNumber(Edit3, "Количество", Quantity))
    return false;
  if (!AboveZero(Quantity)) {
    Refuse(QStringLiteral("В поле \"Количество\" должно быть число больше 0!"));
    return false;
  }
  if (!BoxNumber(Edit1, "Цена", Price))
    return false;
  if (!AboveZero(Price)) {
    Refuse(QStringLiteral("Цена должна быть больше 0!"));
    return false;
  }
  // The question appears only when the price is lower: 95 against a cost of 100 asks, 100 against
  // 100 does not. Any answer but Yes returns false and leaves the dialog open for another price.
  if (Price.toDouble() < CostPriceOf(cost_price).AsDouble() &&
      Application->MessageBox(QStringLiteral("Цена НИЖЕ себестоимости! Принять цену?"), QStringLiteral("Внимание"),
                              MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  return true;
}

void TForm44::Button1Click(TObject*)
{
  String Quantity, Price;
  Integer Paint = 0;
  // CheckLine comes first because it fills the three values; they are complete only when it
  // returns true.
  if (!CheckLine(Quantity, Price, Paint) || Tag() != 1)
    return;
  // The product is checked once more where it is written: two users
  // adding it at once make one line.
  TADOQuery* Lines = Form42->app_spec;
  Variant Added;
  // Two outcomes are kept apart: Written says whether the statement is known to have run, Added
  // whether it made a row. When NOT EXISTS finds the product already in the request, the statement
  // runs but returns no id.
  const bool Written = RunListWrite(Lines, [&] {
    Added = ExecuteScalar(
      QStringLiteral("INSERT INTO mnf_app.app_spec(id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price) "
                     "SELECT :id_ii, CAST(:cnt AS numeric), :id_app_doc, :id_ral, :id_gds, CAST(:price AS numeric), "
                     "CAST(:cost_price AS numeric) WHERE NOT EXISTS (SELECT 1 FROM mnf_app.app_spec as1 "
                     "WHERE as1.id_app_doc = :id_app_doc AND as1.id_ii = :id_ii) RETURNING id"),
      {{"id_ii", ItemId}, {"cnt", Quantity}, {"id_app_doc", Form42->RequestId}, {"id_ral", Paint},
       {"id_gds", MaterialId}, {"price", Price}, {"cost_price", CostPriceOf(cost_price)}});
  });
  // Not known to be written: the clerk checks the list before a second try.
  if (!Written) {
    Close();
    return;
  }
  // The dialog stays open here, so the user can choose another product without typing the rest
  // again.
  if (VarIsNull(Added)) {
    Refuse(QStringLiteral("Такая позиция есть в спецификации!"));
    return;
  }
  Lines->Close();
  Lines->Open();
  Lines->Locate(QStringLiteral("id"), Added, {});
  Close();
}

void TForm44::Button5Click(TObject*)
{
  auto* Catalogue = dynamic_cast<TCustomForm*>(FormObject("Form3"));
  // The catalogue is one shared form; if it is already on screen its buttons and query are left as
  // they are.
  if (!Catalogue || Catalogue->Showing())
    return;
  auto* Add = OwnedComponent<TButton>(Catalogue, "Button1");
  auto* Choose = OwnedComponent<TButton>(Catalogue, "Button2");
  auto* Delete = OwnedComponent<TButton>(Catalogue, "Button3");
  TADOQuery* Items = DataModule6->inventory_items;
  const String Kept = Items->SQL()->Text();
  {
    // The guard sits in an inner block so that the catalogue gets its buttons, caption and SQL
    // back as soon as the choice ends, also after an exception, and before the cost is looked up.
    // The query is closed before its old text returns and is left closed.
    ScopeExit Restore([&] {
      Add->SetVisible(true);
      Delete->SetVisible(true);
      Choose->SetDefault(false);
      Choose->SetCaption(QStringLiteral("Изменить"));
      Items->SetFilteredValue(false);
      Items->Close();
      Items->SQL()->SetText(Kept);
    });
    Add->SetVisible(false);
    Delete->SetVisible(false);
    Choose->SetCaption(QStringLiteral("Выбрать"));
    Choose->SetDefault(true);
    Items->Close();
    Items->SQL()->SetText(QString::fromUtf8(RequestProductSql));
    // Narrows the route products further to rows whose tp_cnt is above zero.
    Items->SetFilter(QStringLiteral("tp_cnt>0"));
    Items->SetFilteredValue(true);
    Items->Open();
    Catalogue->SetTag(5);
    Catalogue->ShowModal();
  }
  Items->SetFilter(String());
  // By now ItemId holds what the catalogue wrote, or its earlier value if it wrote nothing. The
  // query is reopened so that the cost shown and the one CheckLine compares belong to that
  // product.
  cost_price->Close();
  cost_price->Parameters()->ParamByName(QStringLiteral("id_ii"))->SetValue(ItemId);
  cost_price->Open();
}

// ItemNeedsRal and Ral set the same field, so the last write counts whichever name was used.
void RegisterUnit44Classes()
{
  using F = TForm44;
  // The stock-item list writes the paint flag under its older name as well.
  RegisterClassInfo<F, TForm>("TForm44")
    .Property("ItemId", &F::ItemId, [](F* Form, Integer V) { Form->ItemId = V; })
    .Property("ItemNeedsRal", &F::ItemNeedsRal, [](F* Form, Integer V) { Form->ItemNeedsRal = V; })
    .Property("Ral", &F::ItemNeedsRal, [](F* Form, Integer V) { Form->ItemNeedsRal = V; })
    .Property("MaterialId", &F::MaterialId, [](F* Form, Integer V) { Form->MaterialId = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormClose", &F::FormClose)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button5Click", &F::Button5Click)
    .Handler("Edit3KeyPress", &F::Edit3KeyPress)
    .Handler("Edit1KeyPress", &F::Edit1KeyPress);
}
