// Unit58.cpp: the role editor.
#include "app/Unit58.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "platform/gui/Dialogs.h"

// Saves one role to adm_role.roles from the two text boxes and the active flag. The form's Tag
// chooses the statement: 1 inserts a new role, and any other value updates the row the shared list
// DataModule6->role stands on. Button5Click checks the right, then the texts, then writes, and
// closes the window only after the write has gone through.
TFormObject<TForm58> Form58("Form58");

TForm58::TForm58(TComponent* AOwner) : TForm(AOwner) {}

TForm58::~TForm58()
{
  // Clears the global only while it still points at this object, so destroying another instance
  // leaves it alone.
  if (Form58 == this)
    Form58 = nullptr;
}

void TForm58::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  CheckBox1 = OwnedComponent<TCheckBox>(this, "CheckBox1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Button4 = OwnedComponent<TButton>(this, "Button4");
}

void TForm58::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

// An active role starts its period again today; switching a role off (or
// saving an inactive one) ends it today.
void TForm58::Button5Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Roles))
    return;
  // Trimmed first, so a box holding only blanks counts as empty and outer blanks are never stored.
  const String SystemName = Trim(Edit1->Text());
  const String Name = Trim(Edit2->Text());
  if (SystemName.isEmpty() || Name.isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // TypedTextFits shows the refusal itself, and || stops at the first text that is too long, so
  // one message appears at a time.
  if (!TypedTextFits(SystemName, 30, QStringLiteral("Ситемное имя")) ||
      !TypedTextFits(Name, 254, QStringLiteral("Наименование")))
    return;
  const bool Active = CheckBox1->Checked();
  if (Tag() == 1) {
    // ExecuteCommand raises unless exactly one row is written, so a failed insert never reaches
    // Close().
    ExecuteCommand(Active ? QStringLiteral("INSERT INTO adm_role.roles(s_name, s_caption, d_begin, b_active)"
                                           "VALUES(:s_name, :s_caption, now()::t_date, true::t_boolean)")
                          : QStringLiteral("INSERT INTO adm_role.roles(s_name, s_caption, d_begin, b_active)"
                                           "VALUES(:s_name, :s_caption, now()::t_date, false::t_boolean)"),
                   {{"s_name", SystemName}, {"s_caption", Name}});
  } else {
    // The id is taken at the moment of saving, so the shared list must still stand on the role
    // being edited.
    const Variant Id = DataModule6->role->FieldByName(QStringLiteral("id"))->AsInteger();
    // Activating clears d_end, while deactivating leaves d_begin as it was. A false result returns
    // before Close(), which keeps the window and the typed texts.
    if (!UpdateRowAsRead(QStringLiteral("adm_role.roles"), Id,
                         RowAsRead(DataModule6->role, {{"s_caption", nullptr}, {"s_name", nullptr}, {"b_active", nullptr}}),
                         Active ? QStringLiteral("UPDATE adm_role.roles SET s_caption=:s_caption, s_name=:s_name, "
                                                 "b_active=true::t_boolean, d_begin=now()::t_date, d_end=NULL where id=:id")
                                : QStringLiteral("UPDATE adm_role.roles SET s_caption=:s_caption, s_name=:s_name, "
                                                 "b_active=false::t_boolean, d_end=now()::t_date where id=:id"),
                         {{"s_caption", Name}, {"s_name", SystemName}, {"id", Id}}))
      return;
  }
  Close();
}

void RegisterUnit58Classes()
{
  RegisterClassInfo<TForm58, TForm>("TForm58")
    .Handler("FormCreate", &TForm58::FormCreate)
    .Handler("Button5Click", &TForm58::Button5Click);
}
