// Unit31.cpp: the department editor.
#include "app/Unit31.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

// Edits one department and writes it to cmn_department.department. The opener fills the boxes,
// opens cb_department for the parent list and sets Tag: 1 makes Button1Click insert, another value
// makes it update the current row of DataModule6->department. After a successful write the shared
// list is reopened and the editor closes, while a refused input or update leaves it open with the
// typed text.
TFormObject<TForm31> Form31("Form31");

// The position in this array is the number kept in the type column, so reordering the names would
// change the meaning of stored rows.
const char* const WarehouseTypeNames[3] = {"Склад ГП", "Склад заготовок", "Склад сырья"};

TForm31::TForm31(TComponent* AOwner) : TForm(AOwner) {}

TForm31::~TForm31()
{
  if (Form31 == this)
    Form31 = nullptr;
}

void TForm31::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Label4 = OwnedComponent<TLabel>(this, "Label4");
  p_department = OwnedComponent<TDBLookupComboBox>(this, "p_department");
  CheckBox1 = OwnedComponent<TCheckBox>(this, "CheckBox1");
  Label3 = OwnedComponent<TLabel>(this, "Label3");
  type_combo = OwnedComponent<TComboBox>(this, "type_combo");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  cb_department = OwnedComponent<TADOTable>(this, "cb_department");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm31::FormCreate(TObject*) { CommonFormSetup(this); }

// Filling the editor sets the box without running its click handler, so a
// stored type stays selected.
void TForm31::ShowWarehouseType(Integer TypeIndex)
{
  const bool Warehouse = TypeIndex >= 0;
  CheckBox1->SetChecked(Warehouse);
  type_combo->SetEnabled(Warehouse);
  Label3->SetEnabled(Warehouse);
  type_combo->SetItemIndex(Warehouse && TypeIndex < type_combo->Items()->Count() ? TypeIndex : -1);
}

// Ticking the box starts at the first type; clearing it drops the selected one.
void TForm31::CheckBox1Click(TObject*)
{
  ShowWarehouseType(CheckBox1->Checked() ? 0 : -1);
}

void TForm31::FormClose(TObject*, TCloseAction&) { cb_department->Close(); }

void TForm31::Button1Click(TObject*)
{
  // The name is trimmed before the test, so one made of blanks counts as empty.
  const String Name = Trim(Edit1->Text());
  if (Name.isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  if (!TypedTextFits(Name, 254, QStringLiteral("Наименование")) ||
      !TypedTextFits(Trim(Edit2->Text()), 4000, QStringLiteral("Описание")))
    return;
  const Variant ParentKey = p_department->KeyValue();
  // With no parent chosen the key is null or empty, and 0 is stored as the parent.
  const Integer Parent = VarIsNull(ParentKey) || VarIsEmpty(ParentKey) ? 0 : ParentKey.AsInteger();
  const Integer TypeIndex = type_combo->ItemIndex();
  // Number and text are taken from the same list position; with nothing selected they are -1 and
  // an empty string.
  const String TypeText = TypeIndex >= 0 ? type_combo->Items()->Strings(TypeIndex) : String();
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type)"
                                  "VALUES(:s_caption, :s_description, :id_parent, :type, :s_type)"),
                   {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}, {"id_parent", Parent},
                    {"type", TypeIndex}, {"s_type", TypeText}});
  } else {
    TADOQuery* List = DataModule6->department;
    // The row to update is whichever the shared list stands on, so the list must not move while
    // the editor is open.
    const Variant Id = List->FieldByName(QStringLiteral("id"))->AsInteger();
    if (!UpdateRowAsRead(QStringLiteral("cmn_department.department"), Id,
                         RowAsRead(List, {{"s_caption", nullptr}, {"s_description", nullptr}, {"id_parent", nullptr},
                                          {"type", nullptr}, {"s_type", nullptr}}),
                         QStringLiteral("UPDATE cmn_department.department SET s_caption=:s_caption, "
                                        "s_description=:s_description, id_parent=:id_parent, type=:type, "
                                        "s_type=:s_type where id=:id"),
                         {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}, {"id_parent", Parent},
                          {"type", TypeIndex}, {"s_type", TypeText}, {"id", Id}}))
      return;
  }
  // Reopening makes the list show the written row but loses its position, which the caller has to
  // restore.
  DataModule6->department->Close();
  DataModule6->department->Open();
  Close();
}

// The wheel turns the parent list while it has the focus.
void TForm31::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_DOWN);
}

void TForm31::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_UP);
}

void RegisterUnit31Classes()
{
  RegisterClassInfo<TForm31, TForm>("TForm31")
    .Handler("FormCreate", &TForm31::FormCreate)
    .Handler("FormClose", &TForm31::FormClose)
    .Handler("Button1Click", &TForm31::Button1Click)
    .Handler("CheckBox1Click", &TForm31::CheckBox1Click)
    .Handler("FormMouseWheelDown", &TForm31::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &TForm31::FormMouseWheelUp);
}
