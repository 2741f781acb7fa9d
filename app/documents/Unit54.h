// Unit54.h: the finished-goods receipt-order header dialog: the date, the
// producing department and the receiving warehouse.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDBLookupComboBox;
class TDataSource;
class TDateTimePicker;

class TForm54 : public TForm {
  VELMORA_CLASS(TForm54)
  using inherited = TForm;
public:
  explicit TForm54(TComponent* AOwner);
  ~TForm54() override;

  TDateTimePicker* DateT = nullptr;
  TDBLookupComboBox* lcb_dep_from = nullptr;   // "Подразделение:"
  TDBLookupComboBox* lcb_stock = nullptr;      // "Склад отгрузки:"
  TButton* Button1 = nullptr;   // "Записать"
  TButton* Button2 = nullptr;   // "Отмена"
  TDataSource* DS_dep_from = nullptr;
  TDataSource* DS_dep_in = nullptr;
  TADOQuery* dep_from = nullptr;
  TADOQuery* dep_in = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm54> Form54;

void RegisterUnit54Classes();
