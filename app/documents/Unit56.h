// Unit56.h: "Приходный ордер мастера (56)", a workshop master's receipt
// order: the order's header over its lines, with the queries of the
// raw-material lines form. Created at start-up; nothing shows it, and its
// buttons have no commands.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBEditEh;
class TDBGridEh;
class TDataSource;
class TGroupBox;

class TForm56 : public TForm {
  VELMORA_CLASS(TForm56)
  using inherited = TForm;
public:
  explicit TForm56(TComponent* AOwner);
  ~TForm56() override;

  TGroupBox* GroupBox1 = nullptr;   // "Приходный ордер"
  TDBEditEh* DBEditEh1 = nullptr;   // the order's number
  TDBEditEh* DBEditEh2 = nullptr;   // its date
  TDBEditEh* DBEditEh3 = nullptr;   // where it came from
  TDBEditEh* DBEditEh4 = nullptr;   // its warehouse
  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;       // "Добавить"
  TButton* Button2 = nullptr;       // "Изменить"
  TButton* Button3 = nullptr;       // "Удалить"
  TButton* Button4 = nullptr;       // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* spec_in = nullptr;
  TADOQuery* cnt_order_in = nullptr;

  void FormCreate(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm56> Form56;

void RegisterUnit56Classes();
