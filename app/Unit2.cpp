// Unit2.cpp: the worker editor.
#include "app/Unit2.h"

#include "app/RowAsRead.h"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"

// Saves one worker to cmn_contractor.person from three name boxes and three lookup lists. Tag 1
// inserts; any other Tag updates the worker WorkerId, using the values that DataModule6->workers
// holds for the row as read. Every check comes before the first database command, and a failed one
// leaves the dialog open. Closing the form closes the lookup tables, which nothing here opens, so
// they have to be open before each showing. The save handler does not itself reopen the workers
// list.
TFormObject<TForm2> Form2("Form2");

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {}

TForm2::~TForm2()
{
  // Another instance may already stand in the global; only a reference to this one is cleared.
  if (Form2 == this)
    Form2 = nullptr;
}

void TForm2::Loaded()
{
  inherited::Loaded();
  GroupBox1 = OwnedComponent<TGroupBox>(this, "GroupBox1");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Edit2 = OwnedComponent<TEdit>(this, "Edit2");
  Edit3 = OwnedComponent<TEdit>(this, "Edit3");
  LCB_staffpos = OwnedComponent<TDBLookupComboBox>(this, "LCB_staffpos");
  LCB_department = OwnedComponent<TDBLookupComboBox>(this, "LCB_department");
  LCB_roles = OwnedComponent<TDBLookupComboBox>(this, "LCB_roles");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  cmd_person = OwnedComponent<TADOCommand>(this, "cmd_person");
  staffpos = OwnedComponent<TADOTable>(this, "staffpos");
  department = OwnedComponent<TADOTable>(this, "department");
  roles = OwnedComponent<TADOTable>(this, "roles");
  DS_staffpos = OwnedComponent<TDataSource>(this, "DS_staffpos");
  DS_department = OwnedComponent<TDataSource>(this, "DS_department");
  DS_roles = OwnedComponent<TDataSource>(this, "DS_roles");
}

void TForm2::FormCreate(TObject*)
{
  CommonFormSetup(this);
  // Set after the common setup, so this position is the one that stands.
  SetPosition(poDesktopCenter);
}

void TForm2::FormActivate(TObject*) { Edit1->SetFocus(); }

// The lookup tables are closed with the form, whether or not anything was saved, so the next
// showing needs them opened again.
void TForm2::FormClose(TObject*, TCloseAction&)
{
  staffpos->Close();
  department->Close();
  roles->Close();
}

// Call it only once the completeness check in Button1Click has ruled out null and empty keys.
static Integer KeyOf(TDBLookupComboBox* Box) { return Box->KeyValue().AsInteger(); }

void TForm2::Button1Click(TObject*)
{
  const String S = Trim(Edit1->Text());
  const String F = Trim(Edit2->Text());
  const String T = Trim(Edit3->Text());
  // Once Complete is false it stays false, and && skips the remaining tests. With an empty first
  // name, for example, no list is examined and the single message below covers everything.
  bool Complete = !S.isEmpty() && !F.isEmpty() && !T.isEmpty();
  // A list must have both a visible text and a key: the text alone would leave nothing to store in
  // the id column.
  for (TDBLookupComboBox* Box : {LCB_roles, LCB_department, LCB_staffpos})
    Complete = Complete && !Trim(Box->Text()).isEmpty() && !VarIsNull(Box->KeyValue()) && !VarIsEmpty(Box->KeyValue());
  if (!Complete) {
    Application->MessageBox(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The parts are already trimmed, so exactly one blank stands between them: parts of 6, 4 and 5
  // characters give 6+1+4+1+5 = 17.
  const String FullName = S + u' ' + F + u' ' + T;
  // The full name is kept whole in one column of the same length.
  if (!TypedTextFits(S, 254, QStringLiteral("Фамилия")) || !TypedTextFits(F, 254, QStringLiteral("Имя")) ||
      !TypedTextFits(T, 254, QStringLiteral("Отчество")))
    return;
  // Each part can fit by itself while the whole does not. Parts of 100, 100 and 52 characters make
  // 254 with the two blanks and pass; 100, 100 and 53 make 255 and are refused. Counting in UCS-4
  // takes a surrogate pair as one character.
  if (FullName.toUcs4().size() > 254) {
    Application->MessageBox(QStringLiteral("В полях \"Фамилия\", \"Имя\" и \"Отчество\" вместе можно ввести не "
                                           "более 252 символов!"),
                            QStringLiteral("Ошибка"), MB_OK | MB_ICONERROR);
    return;
  }
  // Both branches store the trimmed parts and the joined name together, so s_caption keeps
  // agreeing with its three columns. In the update, WorkerId picks the row while the values as
  // read come from the list's current row, so both must mean the same worker. The list carries the
  // three keys as staff_id, dep_id and role_id; renaming those fields there means changing the
  // pairs here.
  if (Tag() == 1) {
    ExecuteCommand(cmd_person,
                   QStringLiteral("INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, "
                                  "s_third_name, id_staffpos, id_department, id_role)VALUES(:s_caption, "
                                  ":s_second_name, :s_first_name, :s_third_name, :id_staffpos, :id_department, :id_role)"),
                   {{"s_caption", FullName}, {"s_second_name", S}, {"s_first_name", F}, {"s_third_name", T},
                    {"id_staffpos", KeyOf(LCB_staffpos)}, {"id_department", KeyOf(LCB_department)},
                    {"id_role", KeyOf(LCB_roles)}});
  } else {
    // The list stands on the worker being changed while the editor is open.
    if (!UpdateRowAsRead(QStringLiteral("cmn_contractor.person"), WorkerId,
                         RowAsRead(DataModule6->workers,
                                   {{"s_caption", nullptr}, {"s_second_name", nullptr}, {"s_first_name", nullptr},
                                    {"s_third_name", nullptr}, {"id_staffpos", "staff_id"},
                                    {"id_department", "dep_id"}, {"id_role", "role_id"}}),
                         QStringLiteral("UPDATE cmn_contractor.person SET s_caption=:s_caption, "
                                        "s_second_name=:s_second_name, s_first_name=:s_first_name, "
                                        "s_third_name=:s_third_name, id_staffpos=:id_staffpos, "
                                        "id_department=:id_department, id_role=:id_role "
                                        "where cmn_contractor.person.id=:id"),
                         {{"s_caption", FullName}, {"s_second_name", S}, {"s_first_name", F}, {"s_third_name", T},
                          {"id_staffpos", KeyOf(LCB_staffpos)}, {"id_department", KeyOf(LCB_department)},
                          {"id_role", KeyOf(LCB_roles)}, {"id", WorkerId}},
                         cmd_person))
      return;
  }
  // Reached only after the insert or a successful update. The keys have been read by now, so
  // FormClose may close the lookup tables.
  Close();
}

// The wheel turns whichever of the three lists has the focus.
void TForm2::FormMouseWheelDown(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({LCB_roles, LCB_staffpos, LCB_department}, VK_DOWN);
}

void TForm2::FormMouseWheelUp(TObject*, TShiftState, TPoint, bool&)
{
  WheelToFocusedBox({LCB_roles, LCB_staffpos, LCB_department}, VK_UP);
}

void RegisterUnit2Classes()
{
  // The compiler checks the method pointers but not the quoted names, so a misspelt name still
  // builds.
  RegisterClassInfo<TForm2, TForm>("TForm2")
    .Handler("FormCreate", &TForm2::FormCreate)
    .Handler("FormActivate", &TForm2::FormActivate)
    .Handler("FormClose", &TForm2::FormClose)
    .Handler("Button1Click", &TForm2::Button1Click)
    .Handler("FormMouseWheelDown", &TForm2::FormMouseWheelDown)
    .Handler("FormMouseWheelUp", &TForm2::FormMouseWheelUp);
}
