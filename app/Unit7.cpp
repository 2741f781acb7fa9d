// Unit7.cpp: the stock-item dialog.
#include "app/Unit7.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

// Collects one stock item from text and lookup boxes and writes it to
// cmn_inventory_items.inventory_items. The form's Tag picks the statement: 1 inserts a new row,
// any other value updates the row on which DataModule6->inventory_items stands, so Tag and that
// row must be right before the dialog is used. Button1Click checks all the input, writes, reopens
// the shared query so that the catalogue shows the change, and closes the form. A refused check or
// update leaves the dialog open with what was typed.
TFormObject<TForm7> Form7("Form7");

TForm7::TForm7(TComponent* AOwner) : TForm(AOwner) {}

TForm7::~TForm7()
{
  // The global is cleared only when it points at this instance, so destroying another instance
  // leaves it alone.
  if (Form7 == this)
    Form7 = nullptr;
}

void TForm7::Loaded()
{
  // The inherited part runs first, then each pointer is looked up by component name among the
  // components the form owns. The handlers use these pointers without testing them, so a name
  // changed in the form description has to be changed here too.
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Edit4 = OwnedComponent<TEdit>(this, "Edit4");
  Edit5 = OwnedComponent<TEdit>(this, "Edit5");
  Edit6 = OwnedComponent<TEdit>(this, "Edit6");
  cb_msm = OwnedComponent<TDBLookupComboBox>(this, "cb_msm");
  combo_nomenclature = OwnedComponent<TDBLookupComboBox>(this, "combo_nomenclature");
  cb_operation_state = OwnedComponent<TDBLookupComboBox>(this, "cb_operation_state");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  nomenclature = OwnedComponent<TADOTable>(this, "nomenclature");
  operation_state = OwnedComponent<TADOTable>(this, "operation_state");
  msm = OwnedComponent<TADOTable>(this, "msm");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  DataSource2 = OwnedComponent<TDataSource>(this, "DataSource2");
  DataSource3 = OwnedComponent<TDataSource>(this, "DataSource3");
}

void TForm7::FormCreate(TObject*) { CommonFormSetup(this); }

// Nothing but message boxes opens over the dialog, so this runs once a
// showing: the name box takes the focus.
void TForm7::FormActivate(TObject*) { Edit1->SetFocus(); }

// The catalogue closes the unit and type tables it opened.
void TForm7::FormClose(TObject*, TCloseAction&) { nomenclature->Close(); }

void TForm7::Edit2KeyPress(TObject*, QChar& Key) { NumberBoxKeyPress(Key); }

namespace {

// Only tells the user; the caller has to return by itself.
void RefuseForm7(const String& Text)
{
  Application->MessageBox(Text, QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
}

// A null and an empty key both mean that nothing was chosen. Any other key counts as a choice, 0
// and -1 included, which is why the kind gets a further limit in Button1Click.
bool LookupChosen(TDBLookupComboBox* Box)
{
  const Variant Key = Box->KeyValue();
  return !VarIsNull(Key) && !VarIsEmpty(Key);
}

}  // namespace

void TForm7::Button1Click(TObject*)
{
  // The name is trimmed before it is tested, so a name of spaces alone is refused as empty.
  const String Name = Trim(Edit1->Text());
  // Without a unit or a type the item would be stored where no list shows
  // it right: asked for like the name.
  if (Name.isEmpty() || !LookupChosen(cb_msm) || !LookupChosen(cb_operation_state)) {
    RefuseForm7(QStringLiteral("Все поля должны быть заполнены!"));
    return;
  }
  if (!TypedTextFits(Name, 254, QStringLiteral("Наименование")))
    return;
  // The numbers stay strings and the SQL casts them to numeric, so they don't pass through a
  // floating-point value here. The chain stops at the first box that fails, and only Edit6 passes
  // limits of its own.
  String M, L, T, R, W;
  if (!BoxNumber(Edit2, "Расх. МТР", M) || !BoxNumber(Edit3, "Длина (мм)", L) ||
      !BoxNumber(Edit4, "Толщина (мм)", T) || !BoxNumber(Edit6, "Масса", W, 11, 4) ||
      !BoxNumber(Edit5, "Расх. краски", R))
    return;
  // A kind of -1 is the catalogue's "none" after it was closed: no kind.
  const Variant KindKey = combo_nomenclature->KeyValue();
  // With nothing chosen the kind is 0, and a key of 7 stays 7. The kind is optional, unlike the
  // unit and the type.
  const Integer Kind = LookupChosen(combo_nomenclature) ? std::max(KindKey.AsInteger(), 0) : 0;
  const Integer Unit = cb_msm->KeyValue().AsInteger();
  const Integer Type = cb_operation_state->KeyValue().AsInteger();
  // The paint flag is not asked for: it comes from the same figure that goes into ral_cons, so the
  // two are written together.
  const bool Painted = AboveZero(R);

  TADOQuery* Items = DataModule6->inventory_items;
  if (Tag() == 1) {
    // The column names don't follow the box captions: Edit2 goes to massa and Edit6 to massa_kg,
    // while the length in Edit3 goes to width. The flag is sent as 1 or 0 and cast in steps,
    // through integer and boolean, to the column's own type.
    ExecuteCommand(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, massa, id_type, "
                                  "width, thick, ral, id_msm, ral_cons, massa_kg)VALUES(:marka, :id_nom, "
                                  "CAST(:massa AS numeric), :id_type, CAST(:width AS numeric), CAST(:thick AS numeric), "
                                  "CAST(:ral AS integer)::boolean::t_boolean, :id_msm, CAST(:ral_cons AS numeric), "
                                  "CAST(:massa_kg AS numeric))"),
                   {{"marka", Name}, {"id_nom", Kind}, {"massa", M}, {"id_type", Type}, {"width", L},
                    {"thick", T}, {"ral", Integer(Painted)}, {"id_msm", Unit}, {"ral_cons", R}, {"massa_kg", W}});
  } else {
    // The id comes from the catalogue's current row, so the query must not move to another row
    // while the dialog is open.
    const Variant Id = Items->FieldByName(QStringLiteral("id"))->AsInteger();
    // The values the catalogue read go along with the new ones. The list of read fields names the
    // same ten columns that the UPDATE sets; a column added to one belongs in the other. A false
    // result returns before the list is reopened.
    if (!UpdateRowAsRead(QStringLiteral("cmn_inventory_items.inventory_items"), Id,
                         RowAsRead(Items, {{"marka", nullptr}, {"massa", nullptr}, {"id_nom", nullptr},
                                           {"id_type", nullptr}, {"width", nullptr}, {"thick", nullptr},
                                           {"ral", nullptr}, {"id_msm", nullptr}, {"ral_cons", nullptr},
                                           {"massa_kg", nullptr}}),
                         QStringLiteral("UPDATE cmn_inventory_items.inventory_items SET marka=:marka, "
                                        "massa=CAST(:massa AS numeric), id_nom=:id_nom, id_type=:id_type, "
                                        "width=CAST(:width AS numeric), thick=CAST(:thick AS numeric), "
                                        "ral=CAST(:ral AS integer)::boolean::t_boolean, id_msm=:id_msm, "
                                        "ral_cons=CAST(:ral_cons AS numeric), massa_kg=CAST(:massa_kg AS numeric) "
                                        "where id=:id"),
                         {{"marka", Name}, {"massa", M}, {"id_nom", Kind}, {"id_type", Type}, {"width", L},
                          {"thick", T}, {"ral", Integer(Painted)}, {"id_msm", Unit}, {"ral_cons", R},
                          {"massa_kg", W}, {"id", Id}}))
      return;
  }
  // The catalogue keeps the order its titles gave it.
  const String Sort = Items->Sort();
  // The order is read before Close and set again after Open, since the query is read afresh in
  // between.
  Items->Close();
  Items->Open();
  Items->SetSort(Sort);
  Close();
}

// The wheel walks the kinds while their box has the focus.
void TForm7::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({combo_nomenclature}, VK_DOWN);
}

void TForm7::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({combo_nomenclature}, VK_UP);
}

void RegisterUnit7Classes()
{
  // Handlers are registered under string names, so renaming a method means checking whatever
  // refers to it by that string.
  RegisterClassInfo<TForm7, TForm>("TForm7")
    .Handler("FormCreate", &TForm7::FormCreate)
    .Handler("FormActivate", &TForm7::FormActivate)
    .Handler("FormClose", &TForm7::FormClose)
    .Handler("Edit2KeyPress", &TForm7::Edit2KeyPress)
    .Handler("Button1Click", &TForm7::Button1Click)
    .Handler("FormMouseWheelDown", &TForm7::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &TForm7::FormMouseWheelUp);
}
