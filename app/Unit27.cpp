// Unit27.cpp: the staff position editor.
#include "app/Unit27.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

// Checks and saves one staff position. The caller fills the boxes and sets Tag before showing the
// form; Button1Click then inserts a row when Tag is 1 and otherwise updates the row that
// DataModule6->staffpos stands on. After a successful write it reopens that shared query and
// closes the dialog, while a failed check returns early and leaves the dialog open with the typed
// text.
TFormObject<TForm27> Form27("Form27");

TForm27::TForm27(TComponent* AOwner) : TForm(AOwner) {}

TForm27::~TForm27()
{
  if (Form27 == this)
    Form27 = nullptr;
}

void TForm27::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Label4 = OwnedComponent<TLabel>(this, "Label4");
  p_department = OwnedComponent<TDBLookupComboBox>(this, "p_department");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  cb_department = OwnedComponent<TADOTable>(this, "cb_department");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm27::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm27::Button1Click(TObject*)
{
  const String Name = Trim(Edit1->Text());
  // Only the name is required: the note may stay empty, and a missing department is turned into 0
  // below.
  if (Name.isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The lengths are checked on the trimmed texts because those are what gets stored.
  if (!TypedTextFits(Name, 254, QStringLiteral("Наименование")) ||
      !TypedTextFits(Trim(Edit2->Text()), 4000, QStringLiteral("Описание")))
    return;
  const Variant Key = p_department->KeyValue();
  // With nothing chosen the key is Null or empty, and either is stored as department 0, not as
  // NULL; a chosen key of 7 is stored as 7.
  const Integer Department = VarIsNull(Key) || VarIsEmpty(Key) ? 0 : Key.AsInteger();
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, s_description, id_department)"
                                  "VALUES(:s_caption, :s_description, :id_department)"),
                   {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}, {"id_department", Department}});
  } else {
    TADOQuery* List = DataModule6->staffpos;
    // The id comes from the list and not from the dialog, so the list must stay on the edited row
    // from the opening of the dialog until here.
    const Variant Id = List->FieldByName(QStringLiteral("id"))->AsInteger();
    // The row's values as the list holds them go along with the new ones. When the update reports
    // false, the list is not reread and the dialog stays open.
    if (!UpdateRowAsRead(QStringLiteral("hrms_staffpos.staffpos"), Id,
                         RowAsRead(List, {{"s_caption", nullptr}, {"s_description", nullptr}, {"id_department", nullptr}}),
                         QStringLiteral("UPDATE hrms_staffpos.staffpos SET s_caption=:s_caption, "
                                        "s_description=:s_description, id_department=:id_department where id=:id"),
                         {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}, {"id_department", Department},
                          {"id", Id}}))
      return;
  }
  // Closing and opening runs the query again so that the list shows the written row; it is left to
  // the caller to find its place again.
  DataModule6->staffpos->Close();
  DataModule6->staffpos->Open();
  Close();
}

// The wheel turns the department list while it has the focus.
void TForm27::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_DOWN);
}

void TForm27::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({p_department}, VK_UP);
}

void RegisterUnit27Classes()
{
  RegisterClassInfo<TForm27, TForm>("TForm27")
    .Handler("FormCreate", &TForm27::FormCreate)
    .Handler("Button1Click", &TForm27::Button1Click)
    .Handler("FormMouseWheelDown", &TForm27::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &TForm27::FormMouseWheelUp);
}
