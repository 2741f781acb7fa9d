// Unit3.h: the stock-item catalogue: search by part of the name, sort by a
// title click, add, change and delete items through the stock-item dialog
// (Form7), open an item's process routes, and pick an item for the form
// whose pick code is in Tag.
// Pick codes: 3 and 33 the route dialog (material, product), 4 the receipt
// line, 5 the production-request line (only an item with a route), 63 the
// purchase line. The pick writes the caller's published members (ItemId,
// MaterialId, MsmId, Ral) and its boxes through the caller's form object.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TColumnEh;
class TDataSource;
class TDataSet;
class TCustomADODataSet;
class TADOQuery;

class TForm3 : public TForm {
  VELMORA_CLASS(TForm3)
  using inherited = TForm;
public:
  explicit TForm3(TComponent* AOwner);
  ~TForm3() override;

  // The kind the catalogue was opened for, preset for a new item; -1 once
  // the catalogue has closed.
  Integer NomId = 0;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить", "Выбрать" while a form picks
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // search by part of the name
  TPanel* Panel6 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TADOQuery* pt_cnt = nullptr;  // the number of an item's routes

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Edit1Change(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGridEh1TitleClick(TColumnEh* Column);
  // The cell button of a row: the item's process routes.
  void DBGridEh1Columns12CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;

private:
  void EditItem();
  bool PickForRequestLine();
};

extern TFormObject<TForm3> Form3;

// What the catalogue and the chooser share.
// Set-up when shown: the list opened, sorted by name, and filtered by what
// the search box holds.
void ShowCatalogueList(TCustomADODataSet* Items, TEdit* Search);
// The list sorted by name, opened first when it is not.
void SortCatalogueByName(TCustomADODataSet* Items);
// A title click: the name and kind columns (0 and 1) toggle their order.
void SortCatalogueByTitle(TCustomADODataSet* Items, Integer ColumnIndex);
// Up and Down move the list; other keys stay with the search box.
void CatalogueSearchKeyDown(TDataSet* Items, Word& Key);
// Pick code 3: the current item becomes the route dialog's material; false
// while that dialog is not part of the program.
bool PickRouteMaterial(TDataSet* Items);

void RegisterUnit3Classes();
