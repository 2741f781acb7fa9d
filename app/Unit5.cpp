// Unit5.cpp: the workers list and its picking.
#include "app/Unit5.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit2.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/Dialogs.h"

// Shows the workers of the shared query DataModule6->workers and works in two ways, chosen by the
// Tag its opener sets. With Tag 0 a row is changed through the editor Form2; with 11, 43 or 61 the
// current row is written into the form that asked and the list closes. Search, change, pick and
// delete all act on that one query, so its filter and current row decide which worker is meant.
// Adding, changing and deleting end by reopening it.
TFormObject<TForm5> Form5("Form5");

TForm5::TForm5(TComponent* AOwner) : TForm(AOwner) {}

TForm5::~TForm5()
{
  if (Form5 == this)
    Form5 = nullptr;
}

void TForm5::Loaded()
{
  inherited::Loaded();
  DBGrid1 = OwnedComponent<TDBGrid>(this, "DBGrid1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Panel6 = OwnedComponent<TPanel>(this, "Panel6");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
}

void TForm5::FormCreate(TObject*)
{
  CommonFormSetup(this);
  SetPosition(poDesktopCenter);
}

void TForm5::FormActivate(TObject*)
{
  // Clears the result of an earlier pick; it becomes 1 again only when PickForShiftRecord hands
  // over a different worker.
  WorkerPicked = 0;
  if (Edit1->Visible())
    Edit1->SetFocus();
}

void TForm5::Edit1Change(TObject*)
{
  SetPrefixFilter(DataModule6->workers, QStringLiteral("s_caption"), Edit1->Text());
}

void TForm5::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  SearchBoxKeyDown(DataModule6->workers, Key);
}

// Opening a query that is already open leaves its cursor where it was, so First is what guarantees
// the starting row.
static void OpenAtFirstRow(TDataSet* Table)
{
  Table->Open();
  Table->First();
}

// Open alone would keep the rows already read; closing first makes the query run again. The
// current row is lost, so callers that need it take a ListPlace beforehand.
static void Reopen(TDataSet* DataSet)
{
  DataSet->Close();
  DataSet->Open();
}

void TForm5::Button1Click(TObject*)
{
  Form2->Edit1->Clear();
  Form2->Edit2->Clear();
  Form2->Edit3->Clear();
  Form2->SetCaption(QStringLiteral("Заведение данных нового работника"));
  // The editor's Tag is 1 for a new worker and 2 for a change.
  Form2->SetTag(1);
  OpenAtFirstRow(Form2->staffpos);
  OpenAtFirstRow(Form2->roles);
  OpenAtFirstRow(Form2->department);
  Form2->ShowModal();
  Reopen(DataModule6->workers);
}

// "Изменить" and a double-click: the editor from the menu, the chosen worker
// written back to the form that asked for it otherwise.
void TForm5::Button2Click(TObject*)
{
  switch (Tag()) {
  case 0: break;
  case 11: PickForShiftRecord(); return;
  case 43: PickForHeader("Form43"); return;
  case 61: PickForHeader("Form61"); return;
  // A Tag not listed here neither edits nor picks.
  default: return;
  }
  TADOQuery* Workers = DataModule6->workers;
  if (Workers->IsEmpty())
    return;
  const TListPlace Place = ListPlace(Workers);
  Form2->SetCaption(QStringLiteral("Изменение данных работника"));
  Form2->SetTag(2);
  // The lists are read again before the keys are set below, so a role, department or position
  // added meanwhile is already among the rows.
  Reopen(Form2->staffpos);
  Reopen(Form2->roles);
  Reopen(Form2->department);
  Form2->Edit1->SetText(Trim(Workers->FieldByName(QStringLiteral("s_second_name"))->AsString()));
  Form2->Edit2->SetText(Trim(Workers->FieldByName(QStringLiteral("s_first_name"))->AsString()));
  Form2->Edit3->SetText(Trim(Workers->FieldByName(QStringLiteral("s_third_name"))->AsString()));
  Form2->LCB_roles->SetKeyValue(Workers->FieldByName(QStringLiteral("role_id"))->AsInteger());
  Form2->LCB_department->SetKeyValue(Workers->FieldByName(QStringLiteral("dep_id"))->AsInteger());
  Form2->LCB_staffpos->SetKeyValue(Workers->FieldByName(QStringLiteral("staff_id"))->AsInteger());
  // The boxes carry only texts and keys; this id tells the editor which worker they belong to.
  Form2->WorkerId = Workers->FieldByName(QStringLiteral("id"))->AsInteger();
  Form2->ShowModal();
  Reopen(Workers);
  // The reopened list may have no rows left, and then there is no place to go back to.
  if (!Workers->IsEmpty())
    ReturnToPlace(Workers, Place);
}

// The shift-record editor takes a worker only when it differs from the one
// its record was saved with; a record not saved yet also shows the name.
void TForm5::PickForShiftRecord()
{
  TADOQuery* Workers = DataModule6->workers;
  TComponent* Record = FormObject("Form11");
  // With SavedWorkerId 0, picking worker 7 shows the name, sets both ids to 7 and WorkerPicked to
  // 1. With 7 saved, picking 7 again writes nothing and leaves 0, while picking 9 sets both ids to
  // 9 and WorkerPicked to 1 but does not touch Edit1.
  WorkerPicked = 0;
  if (Record && !Workers->IsEmpty()) {
    const Integer Id = Workers->FieldByName(QStringLiteral("id"))->AsInteger();
    const Int64 SavedWorkerId = GetOrdProp(Record, QStringLiteral("SavedWorkerId"));
    if (SavedWorkerId == 0)
      OwnedComponent<TEdit>(Record, "Edit1")->SetText(Trim(Workers->FieldByName(QStringLiteral("s_caption"))->AsString()));
    if (Id != SavedWorkerId) {
      SetOrdProp(Record, QStringLiteral("WorkerId"), Id);
      SetOrdProp(Record, QStringLiteral("CoWorkerId"), Id);
      WorkerPicked = 1;
    }
  }
  Close();
}

// The request headers take the person's id and show the full name.
void TForm5::PickForHeader(const char* FormName)
{
  TADOQuery* Workers = DataModule6->workers;
  TComponent* Header = FormObject(FormName);
  // With no such form or no workers nothing is written, yet the list still closes.
  if (Header && !Workers->IsEmpty()) {
    const Integer Id = Workers->FieldByName(QStringLiteral("id"))->AsInteger();
    SetOrdProp(Header, QStringLiteral("PersonId"), Id);
    // The id is stored even when it is 0, but the box then keeps its earlier text.
    if (Id != 0)
      OwnedComponent<TEdit>(Header, "Edit2")->SetText(Trim(Workers->FieldByName(QStringLiteral("s_caption"))->AsString()));
  }
  Close();
}

void TForm5::Button3Click(TObject*)
{
  TADOQuery* Workers = DataModule6->workers;
  if (Workers->IsEmpty())
    return;
  if (Application->MessageBox(QStringLiteral("Удалить работника?"), QStringLiteral("Удаление"),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Place and id are both read while the row still exists, before the delete and the reopening.
  const TListPlace Place = ListPlace(Workers);
  const String Delete = QStringLiteral("delete from cmn_contractor.person where id =:id");
  const Variant Id = Workers->FieldByName(QStringLiteral("id"))->AsInteger();
  // The lambda runs the statement through Form2's command and returns its count to
  // DeleteRowAsRead, which receives the same text and the query holding the row as it was read.
  DeleteRowAsRead(Workers, Delete, [&] { return ExecuteCount(Form2->cmd_person, Delete, {{"id", Id}}); });
  Reopen(Workers);
  if (!Workers->IsEmpty())
    ReturnToPlace(Workers, Place);
}

// Each handler is tied to its method by a string, so renaming a method does not change the name it
// is registered under.
void RegisterUnit5Classes()
{
  RegisterClassInfo<TForm5, TForm>("TForm5")
    .Handler("FormCreate", &TForm5::FormCreate)
    .Handler("FormActivate", &TForm5::FormActivate)
    .Handler("Edit1Change", &TForm5::Edit1Change)
    .Handler("Edit1KeyDown", &TForm5::Edit1KeyDown)
    .Handler("Button1Click", &TForm5::Button1Click)
    .Handler("Button2Click", &TForm5::Button2Click)
    .Handler("Button3Click", &TForm5::Button3Click);
}
