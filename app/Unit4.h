// Unit4.h: the process routes list: routes with their product, material and
// total price; search by product, title-click sort, delete, and the route
// dialog for a new or the current route.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TColumnEh;
class TDataSource;
class TADOQuery;

class TForm4 : public TForm {
  VELMORA_CLASS(TForm4)
  using inherited = TForm;
public:
  explicit TForm4(TComponent* AOwner);
  ~TForm4() override;

  // The product the catalogue opened the list for (Tag 2); published, so
  // that the catalogue sets them through the form object.
  Integer ItemId = 0;
  String ItemName;

  TDBGridEh* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TButton* Button5 = nullptr;   // "Excel": every operation into a workbook; never shown
  TEdit* Edit1 = nullptr;       // search by the beginning of the product's name
  TPanel* Panel6 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* XLS_Rep = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void DBGrid1TitleClick(TColumnEh* Column);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button5Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm4> Form4;

// The sort a title click gives the routes list: Column is the clicked
// column's index, Current the list's sort now. An unchanged sort for the
// columns that do not sort.
String RoutesSortAfterTitleClick(Integer Column, const String& Current);

void RegisterUnit4Classes();
