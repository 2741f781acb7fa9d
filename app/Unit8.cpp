// Unit8.cpp: the operation types list.
#include "app/Unit8.h"

#include "app/Project1.h"
#include "app/Unit10.h"
#include "app/Unit6.h"
#include "app/Unit9.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/Dialogs.h"

// Shows DataModule6->operation_type as a list that can be narrowed by the beginning of s_caption.
// Tag sets what choosing a row does: 0 opens it in Form9, any other value hands its name and id to
// Form10 and closes the list. Form9 works on the same query and reopens it after a save, so the
// place in the list is remembered before the editor opens and restored afterwards.
TFormObject<TForm8> Form8("Form8");

TForm8::TForm8(TComponent* AOwner) : TForm(AOwner) {}

TForm8::~TForm8()
{
  if (Form8 == this)
    Form8 = nullptr;
}

void TForm8::Loaded()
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

// No close box either: the list is left through "Выход" or Escape.
void TForm8::FormCreate(TObject*)
{
  CommonFormSetup(this);
  // Icons is a local copy, so the change takes effect only through SetBorderIcons. It starts from
  // the set that CommonFormSetup left.
  TBorderIcons Icons = BorderIcons();
  Icons >> biSystemMenu;
  SetBorderIcons(Icons);
}

void TForm8::FormActivate(TObject*)
{
  // A hidden search box is not given the focus.
  if (Edit1->Visible())
    Edit1->SetFocus();
}

void TForm8::Edit1Change(TObject*)
{
  // The search acts on the shared query and not on the grid, so other users of that query are
  // affected as well.
  SetPrefixFilter(DataModule6->operation_type, QStringLiteral("s_caption"), Edit1->Text());
}

void TForm8::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  SearchBoxKeyDown(DataModule6->operation_type, Key);
}

void TForm8::Button1Click(TObject*)
{
  // Form9 may still hold the text of its last use, so both boxes are emptied. Tag must be 1 before
  // ShowModal, because Form9 reads it when saving.
  Form9->Edit1->Clear();
  Form9->Edit2->Clear();
  Form9->SetTag(1);
  Form9->ShowModal();
}

// "Изменить" and a double-click: the editor from the menu; opened by the
// operation dialog, the type goes back to it and the list closes.
void TForm8::Button2Click(TObject*)
{
  TADOQuery* Types = DataModule6->operation_type;
  // Both branches read fields of the current row, so an empty list stops here.
  if (Types->IsEmpty())
    return;
  const TListPlace Place = ListPlace(Types);
  if (Tag() != 0) {
    // The name shown and the id behind it are set together, so that Form10 never shows one type
    // while holding another.
    Form10->Edit2->SetText(Trim(Types->FieldByName(QStringLiteral("s_caption"))->AsString()));
    Form10->TypeId = Types->FieldByName(QStringLiteral("id"))->AsInteger();
    Close();
  } else {
    // Any Tag but 1 makes Form9 update. It takes the id from this query's current row, so the
    // cursor has to stay there while the editor is open.
    Form9->SetTag(2);
    Form9->Edit1->SetText(Trim(Types->FieldByName(QStringLiteral("s_caption"))->AsString()));
    Form9->Edit2->SetText(Trim(Types->FieldByName(QStringLiteral("s_description"))->AsString()));
    Form9->ShowModal();
  }
  ReturnToPlace(Types, Place);
}

void TForm8::Button3Click(TObject*)
{
  // No id is passed: the helper gets the query and a statement with an :id parameter.
  DeleteListRow(DataModule6->operation_type, QStringLiteral("delete from mnf_operation.operation_type where id=:id"));
}

void RegisterUnit8Classes()
{
  RegisterClassInfo<TForm8, TForm>("TForm8")
    .Handler("FormCreate", &TForm8::FormCreate)
    .Handler("FormActivate", &TForm8::FormActivate)
    .Handler("Edit1Change", &TForm8::Edit1Change)
    .Handler("Edit1KeyDown", &TForm8::Edit1KeyDown)
    .Handler("Button1Click", &TForm8::Button1Click)
    .Handler("Button2Click", &TForm8::Button2Click)
    .Handler("Button3Click", &TForm8::Button3Click);
}
