// Unit60.h: the purchase-request list: requests entered by hand and those
// raised by the reservation of request lines, with their executor,
// supplier, delivery date and total; the header dialog, the supplier and
// the lines are reached from here.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm60 : public TForm {
  VELMORA_CLASS(TForm60)
  using inherited = TForm;
public:
  explicit TForm60(TComponent* AOwner);
  ~TForm60() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* purchase_doc = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);
  void DBGridEh1Columns5EditButtonClick(TObject* Sender, bool& Handled);
  void DBGridEh1Columns2CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm60> Form60;

void RegisterUnit60Classes();
