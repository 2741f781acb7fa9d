// Unit51.h: the list of finished-goods receipt orders: add and delete an
// order, open its receipt.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBGridEh;
class TDataSource;

class TForm51 : public TForm {
  VELMORA_CLASS(TForm51)
  using inherited = TForm;
public:
  explicit TForm51(TComponent* AOwner);
  ~TForm51() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить": no action
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* stock_in = nullptr;
  TADOQuery* cnt_order_in = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns4CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm51> Form51;

void RegisterUnit51Classes();
