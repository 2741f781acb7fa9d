// Unit303.h: the stock-item chooser: a reduced catalogue on a query of its
// own, from which the route dialog picks a material (pick code 3) while the
// catalogue itself is on screen below it.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TColumnEh;
class TDataSource;
class TADOQuery;

class TForm303 : public TForm {
  VELMORA_CLASS(TForm303)
  using inherited = TForm;
public:
  explicit TForm303(TComponent* AOwner);
  ~TForm303() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button2 = nullptr;   // "Изменить", "Выбрать" while the route dialog picks
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // search by part of the name
  TDataSource* DataSource1 = nullptr;
  TADOQuery* inventory_items = nullptr;   // its text is the caller's

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Edit1Change(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void Button2Click(TObject* Sender);
  void DBGridEh1TitleClick(TColumnEh* Column);

protected:
  void Loaded() override;
};

extern TFormObject<TForm303> Form303;

void RegisterUnit303Classes();
