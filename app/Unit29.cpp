// Unit29.cpp: the item kind editor.
#include "app/Unit29.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

// Checks and saves one item kind, a name with its department. The caller fills the boxes, opens
// cb_department and sets Tag; Button1Click inserts when Tag is 1 and otherwise updates the row
// that DataModule6->nomenclature stands on. A successful write reopens that shared query and
// closes the dialog, while a failed check keeps it open.
TFormObject<TForm29> Form29("Form29");

TForm29::TForm29(TComponent* AOwner) : TForm(AOwner) {}

TForm29::~TForm29()
{
  if (Form29 == this)
    Form29 = nullptr;
}

void TForm29::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  p_department = OwnedComponent<TDBLookupComboBox>(this, "p_department");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  cb_department = OwnedComponent<TADOTable>(this, "cb_department");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm29::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm29::Button1Click(TObject*)
{
  const String Name = Trim(Edit1->Text());
  // The name is trimmed first, so one made of spaces alone is refused as empty.
  if (Name.isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  if (!TypedTextFits(Name, 254, QStringLiteral("Наименование")))
    return;
  const Variant Key = p_department->KeyValue();
  // No choice in the box is written as department 0 and not as NULL, and the kinds list passes
  // that 0 back as the key on the next edit.
  const Integer Department = VarIsNull(Key) || VarIsEmpty(Key) ? 0 : Key.AsInteger();
  TADOQuery* Kinds = DataModule6->nomenclature;
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department)"
                                  "VALUES(:s_caption, :id_department)"),
                   {{"s_caption", Name}, {"id_department", Department}});
  } else {
    // The edited row is whichever one the shared list stands on now, so nothing may move the list
    // while the dialog is open.
    const Variant Id = Kinds->FieldByName(QStringLiteral("id"))->AsInteger();
    // The update gets both the values the list had read and the new ones. If it returns false, the
    // method leaves before the reread and the dialog keeps what was typed.
    if (!UpdateRowAsRead(QStringLiteral("cmn_inventory_items.nomenclature"), Id,
                         RowAsRead(Kinds, {{"s_caption", nullptr}, {"id_department", nullptr}}),
                         QStringLiteral("UPDATE cmn_inventory_items.nomenclature SET s_caption=:s_caption, "
                                        "id_department=:id_department where id=:id"),
                         {{"s_caption", Name}, {"id_department", Department}, {"id", Id}}))
      return;
  }
  // Rerunning the query brings the new or changed kind into the list but drops the current row,
  // which the caller restores after an edit.
  Kinds->Close();
  Kinds->Open();
  Close();
}

// The wheel walks the departments while their box has the focus.
void TForm29::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_DOWN);
}

void TForm29::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_UP);
}

void RegisterUnit29Classes()
{
  RegisterClassInfo<TForm29, TForm>("TForm29")
    .Handler("FormCreate", &TForm29::FormCreate)
    .Handler("Button1Click", &TForm29::Button1Click)
    .Handler("FormMouseWheelDown", &TForm29::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &TForm29::FormMouseWheelUp);
}
