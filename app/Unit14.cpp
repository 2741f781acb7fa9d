// Unit14.cpp: the contractor editor.
#include "app/Unit14.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "platform/gui/Dialogs.h"

// Saves one contractor to cmn_contractor.jur_person from four text boxes. Tag 1 inserts a row; any
// other Tag updates the row on which the shared list DataModule6->jur_person stands, so Tag and
// the list's position must be right before the save button is pressed. A refused or unsuccessful
// check leaves the dialog open with the typed texts, while a finished save reopens the list and
// closes the dialog.
TFormObject<TForm14> Form14("Form14");

TForm14::TForm14(TComponent* AOwner) : TForm(AOwner) {}

TForm14::~TForm14()
{
  // The global is cleared only if it still refers to this instance, so destroying another TForm14
  // leaves it alone.
  if (Form14 == this)
    Form14 = nullptr;
}

void TForm14::Loaded()
{
  // The component pointers start as nullptr and are usable only after these lookups by name.
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Label1 = OwnedComponent<TLabel>(this, "Label1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Label2 = OwnedComponent<TLabel>(this, "Label2");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Label3 = OwnedComponent<TLabel>(this, "Label3");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  Label4 = OwnedComponent<TLabel>(this, "Label4");
  Edit4 = OwnedComponent<TEdit>(this, "Edit4");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Button6 = OwnedComponent<TButton>(this, "Button6");
}

void TForm14::FormCreate(TObject*) { CommonFormSetup(this); }

// Only the full name is required; its check trims, the four texts are
// stored as typed.
void TForm14::Button5Click(TObject*)
{
  if (Trim(Edit1->Text()).isEmpty()) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The box numbers don't follow the columns: Edit2 goes to s_caption, Edit1 to s_full_caption,
  // Edit3 to s_inn and Edit4 to s_ogrn. The first text over its limit ends the chain.
  if (!TypedTextFits(Edit2->Text(), 254, QStringLiteral("Наименование")) ||
      !TypedTextFits(Edit1->Text(), 254, QStringLiteral("Полное ниамен.")) ||
      !TypedTextFits(Edit3->Text(), 254, QStringLiteral("ИНН")) || !TypedTextFits(Edit4->Text(), 254, QStringLiteral("ОГРН")))
    return;
  TADOQuery* List = DataModule6->jur_person;
  if (Tag() == 1) {
    ExecuteCommand(QStringLiteral("INSERT INTO cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn)"
                                  "VALUES(:s_caption, :s_full_caption, :s_ogrn, :s_inn)"),
                   {{"s_caption", Edit2->Text()}, {"s_full_caption", Edit1->Text()}, {"s_ogrn", Edit4->Text()},
                    {"s_inn", Edit3->Text()}});
  } else {
    // The id is taken from the list's current row, before the list is closed below.
    const Variant Id = List->FieldByName(QStringLiteral("id"))->AsInteger();
    if (!UpdateRowAsRead(QStringLiteral("cmn_contractor.jur_person"), Id,
                         RowAsRead(List, {{"s_caption", nullptr}, {"s_full_caption", nullptr}, {"s_ogrn", nullptr},
                                          {"s_inn", nullptr}}),
                         QStringLiteral("UPDATE cmn_contractor.jur_person  SET s_caption=:s_caption, "
                                        "s_full_caption=:s_full_caption, s_ogrn=:s_ogrn, s_inn=:s_inn WHERE id=:id"),
                         {{"s_caption", Edit2->Text()}, {"s_full_caption", Edit1->Text()}, {"s_ogrn", Edit4->Text()},
                          {"s_inn", Edit3->Text()}, {"id", Id}}))
      return;
  }
  // Closing and opening runs the query again, so the list shows the saved row after either branch.
  DataModule6->jur_person->Close();
  DataModule6->jur_person->Open();
  Close();
}

void RegisterUnit14Classes()
{
  RegisterClassInfo<TForm14, TForm>("TForm14")
    .Handler("FormCreate", &TForm14::FormCreate)
    .Handler("Button5Click", &TForm14::Button5Click);
}
