// Unit9.cpp: the operation type editor.
#include "app/Unit9.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/gui/Dialogs.h"

// Writes the name and description of one row of mnf_operation.operation_type. Form8 sets Tag and
// fills the boxes before showing the dialog: Tag 1 inserts, any other value updates the row on
// which DataModule6->operation_type stands. After a write the shared query is reopened so that the
// list shows it, and the dialog closes.
TFormObject<TForm9> Form9("Form9");

TForm9::TForm9(TComponent* AOwner) : TForm(AOwner) {}

TForm9::~TForm9()
{
  if (Form9 == this)
    Form9 = nullptr;
}

void TForm9::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
}

// The dialog keeps the border its description gives it.
void TForm9::FormCreate(TObject*) { CommonFormSetup(this, true); }

void TForm9::FormActivate(TObject*) { Edit1->SetFocus(); }

void TForm9::Button1Click(TObject*)
{
  // Only the name is required, and spaces alone don't count as one. The description may stay empty
  // and is passed on trimmed.
  const String Name = Trim(Edit1->Text());
  if (Name.isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  TADOQuery* Types = DataModule6->operation_type;
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("insert into mnf_operation.operation_type(s_caption, s_description)"
                                  "VALUES(:s_caption, :s_description)"),
                   {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}});
  } else {
    // The id and the values compared below come from the same current row, which must still be the
    // one the boxes were filled from.
    const Variant Id = Types->FieldByName(QStringLiteral("id"))->AsInteger();
    // Both editable fields go along as the list read them. When the update is not made, the return
    // skips the reopening and Close, so the typed text stays in the dialog.
    if (!UpdateRowAsRead(QStringLiteral("mnf_operation.operation_type"), Id,
                         RowAsRead(Types, {{"s_caption", nullptr}, {"s_description", nullptr}}),
                         QStringLiteral("UPDATE mnf_operation.operation_type SET s_caption=:s_caption, "
                                        "s_description=:s_description where id=:id"),
                         {{"s_caption", Name}, {"s_description", Trim(Edit2->Text())}, {"id", Id}}))
      return;
  }
  // Reopening doesn't bring the cursor back here; Form8 does that itself once ShowModal returns
  // from a change.
  Types->Close();
  Types->Open();
  Close();
}

void RegisterUnit9Classes()
{
  RegisterClassInfo<TForm9, TForm>("TForm9")
    .Handler("FormCreate", &TForm9::FormCreate)
    .Handler("FormActivate", &TForm9::FormActivate)
    .Handler("Button1Click", &TForm9::Button1Click);
}
