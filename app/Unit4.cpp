// Unit4.cpp: the process routes list.
#include "app/Unit4.h"

#include "app/Project1.h"
#include "app/Unit33.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/reports/ExcelObj.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/ScopeExit.h"

TFormObject<TForm4> Form4("Form4");

TForm4::TForm4(TComponent* AOwner) : TForm(AOwner) {}

TForm4::~TForm4()
{
  if (Form4 == this)
    Form4 = nullptr;
}

void TForm4::Loaded()
{
  inherited::Loaded();
  DBGrid1 = OwnedComponent<TDBGridEh>(this, "DBGrid1");
  Panel1 = OwnedComponent<TPanel>(this, "Panel1");
  Button1 = OwnedComponent<TButton>(this, "Button1");
  Button2 = OwnedComponent<TButton>(this, "Button2");
  Button3 = OwnedComponent<TButton>(this, "Button3");
  Button4 = OwnedComponent<TButton>(this, "Button4");
  Button5 = OwnedComponent<TButton>(this, "Button5");
  Edit1 = OwnedComponent<TEdit>(this, "Edit1");
  Panel6 = OwnedComponent<TPanel>(this, "Panel6");
  DataSource1 = OwnedComponent<TDataSource>(this, "DataSource1");
  XLS_Rep = OwnedComponent<TADOQuery>(this, "XLS_Rep");
}

void TForm4::FormCreate(TObject*) { CommonFormSetup(this); }

// Once per showing: a restriction to one product left on the shared query by
// an earlier opening from the catalogue must not narrow the menu's list, and
// a search typed before applies again. Done here and not on every
// activation, so that closing the route dialog never moves the list off the
// row it came back to.
void TForm4::FormShow(TObject*)
{
  TADOQuery* Routes = DataModule6->proc_tech;
  if (Tag() != 2)
    Routes->SetFilter(String());
  // From a picker the routes are read-only for a login without the books.
  for (TButton* Edits : {Button1, Button2, Button3})
    Edits->SetEnabled(SignedInUser.Rights.Books);
  if (!Trim(Edit1->Text()).isEmpty())
    Edit1Change(Edit1);
}

void TForm4::FormActivate(TObject*)
{
  if (Edit1->Visible())
    Edit1->SetFocus();
}

void TForm4::Edit1Change(TObject*)
{
  SetPrefixFilter(DataModule6->proc_tech, QStringLiteral("s_ii"), Edit1->Text());
}

void TForm4::Edit1KeyDown(TObject*, Word& Key, TShiftState)
{
  SearchBoxKeyDown(DataModule6->proc_tech, Key);
}

String RoutesSortAfterTitleClick(Integer Column, const String& Current)
{
  const bool Descending = Current.contains(QStringLiteral("DESC"));
  switch (Column) {
  case 0:
    return Descending ? QStringLiteral("id ASC") : QStringLiteral("id DESC, s_ii ASC");
  case 1:
    return Descending ? QStringLiteral("s_ii ASC") : QStringLiteral("s_ii DESC, id ASC");
  case 3:
    return Descending ? QStringLiteral("s_caption  ASC") : QStringLiteral("s_caption DESC, s_ii, id ASC");
  case 4:
    return Descending ? QStringLiteral("full_price, s_ii, id ASC") : QStringLiteral("full_price DESC, s_ii, id ASC");
  default:
    return Current;
  }
}

void TForm4::DBGrid1TitleClick(TColumnEh* Column)
{
  TADOQuery* Routes = DataModule6->proc_tech;
  const String Sort = RoutesSortAfterTitleClick(Column->Index(), Routes->Sort());
  if (Sort != Routes->Sort())
    Routes->SetSort(Sort);
}

// A new route; opened from the catalogue for one product, the route is that
// product's.
void TForm4::Button1Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Books))
    return;
  TForm33* Route = Form33;
  Route->SetTag(1);
  Route->OpenTotal(0);
  Route->OpenOperations(0);
  Route->EnableOperations(false);
  Route->MaterialId = 0;
  if (Tag() == 2) {
    Route->ItemId = ItemId;
    Route->Edit2->SetText(ItemName);
    Route->SavedMaterial = Route->SavedName = Route->SavedItem = ItemName;
    Route->SetTag(11);
  } else {
    Route->ItemId = 0;
    Route->Edit2->Clear();
    Route->SavedMaterial = Route->SavedName = Route->SavedItem = String();
  }
  Route->RouteId = 0;
  Route->GroupBox1->SetCaption(QStringLiteral("Техпроцесс № "));
  Route->Edit1->Clear();
  Route->Edit3->Clear();
  Route->Edit4->Clear();
  Route->ShowModal();
  Route->CloseQueries();
  // The first save reopened the list; its row is where a new route stands.
}

void TForm4::Button2Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Books))
    return;
  TADOQuery* Routes = DataModule6->proc_tech;
  if (!Routes->Active() || Routes->IsEmpty())
    return;
  const TListPlace Place = ListPlace(Routes);
  TForm33* Route = Form33;
  auto Text = [Routes](const char* Name) { return Trim(Routes->FieldByName(QString::fromLatin1(Name))->AsString()); };
  Route->RouteId = Routes->FieldByName(QStringLiteral("id"))->AsInteger();
  Route->ItemId = Routes->FieldByName(QStringLiteral("id_inventory_items"))->AsInteger();
  Route->MaterialId = Routes->FieldByName(QStringLiteral("id_gds"))->AsInteger();
  Route->OpenTotal(Route->RouteId);
  Route->SetTag(0);
  Route->GroupBox1->SetCaption(QStringLiteral("Техпроцесс № ") + IntToStr(Route->RouteId));
  Route->OpenOperations(Route->RouteId);
  Route->ReadHeader = RowAsRead(Routes, {{"s_caption", nullptr}, {"id_inventory_items", nullptr}, {"id_gds", nullptr}});
  Route->SavedItem = Text("s_ii");
  Route->SavedName = Text("s_caption");
  Route->SavedMaterial = Text("s_gds");
  Route->Edit2->SetText(Route->SavedItem);
  Route->Edit3->SetText(Route->SavedName);
  Route->Edit4->SetText(Route->SavedMaterial);
  Route->Edit1->Clear();
  Route->EnableOperations(true);
  Route->ShowModal();
  Route->CloseQueries();
  Routes->Close();
  Routes->Open();
  ReturnToPlace(Routes, Place);
}

// The route's operations go with it (the database cascades).
void TForm4::Button3Click(TObject*)
{
  if (!ActionAllowed(SignedInUser.Rights.Books))
    return;
  DeleteCurrentRow(DataModule6->proc_tech, QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?"),
                   QStringLiteral("delete from mnf_proc_tech.proc_tech where id=:id"), String(),
                   {{QStringLiteral("mnf_operation.operation"), QStringLiteral("id_proc_tech"),
                     QStringLiteral("seen_operations")}});
}

// Every operation of every route, with its product, type, price and kind,
// into a new workbook that the spreadsheet program then shows.
void TForm4::Button5Click(TObject*)
{
  static TExcelAutomation Excel;
  XLS_Rep->Open();
  ScopeExit CloseQuery([this] { XLS_Rep->Close(); });
  if (Excel.OpenExcelWorkbook(String()) == -1) {
    Screen->SetCursor(crDefault);
    return;
  }
  XLS_Rep->First();
  const char* const Heads[] = {"Марка", "Операция", "Цена", "Вид"};
  for (Integer C = 0; C < 4; ++C)
    Excel.WriteExcelCell(1, C + 1, 1, QString::fromUtf8(Heads[C]));
  // A cell that cannot be written is told by the routine; the rest go on.
  for (Integer Row = 2; !XLS_Rep->Eof(); ++Row, XLS_Rep->Next()) {
    Excel.WriteExcelCell(1, 1, Row, XLS_Rep->FieldByName(QStringLiteral("marka"))->AsString());
    Excel.WriteExcelCell(1, 2, Row, XLS_Rep->FieldByName(QStringLiteral("vid"))->AsString());
    Excel.WriteExcelCell(1, 3, Row, FloatToStr(XLS_Rep->FieldByName(QStringLiteral("cena"))->AsFloat()));
    Excel.WriteExcelCell(1, 4, Row,
                         XLS_Rep->FieldByName(QStringLiteral("naimen"))->AsInteger() == 0
                           ? QStringLiteral("Готовая продукция")
                           : QStringLiteral("Заготовки"));
  }
  Excel.SetExcelVisible(true);
}

// The data grid's classes come with the forms that place it: its header
// cannot share a source with the platform's grid.
void RegisterUnit4Classes()
{
  RegisterDBGridEhClasses();
  using F = TForm4;
  RegisterClassInfo<F, TForm>("TForm4")
    .Property("ItemId", &F::ItemId, [](F* Form, Integer V) { Form->ItemId = V; })
    .Property("ItemName", &F::ItemName, [](F* Form, const String& V) { Form->ItemName = V; })
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormShow", &F::FormShow)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("Edit1Change", &F::Edit1Change)
    .Handler("Edit1KeyDown", &F::Edit1KeyDown)
    .Handler("DBGrid1TitleClick", &F::DBGrid1TitleClick)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button5Click", &F::Button5Click);
}
