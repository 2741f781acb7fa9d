// Unit50.h: the finished-goods stock list: what each finished-goods
// warehouse holds of each product at what cost, and the way to its
// receipts.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBGridEh;
class TDataSource;

class TForm50 : public TForm {
  VELMORA_CLASS(TForm50)
  using inherited = TForm;
public:
  explicit TForm50(TComponent* AOwner);
  ~TForm50() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Приход"
  TButton* Button2 = nullptr;   // "Перемещение": no action
  TButton* Button3 = nullptr;   // "Отгрузка": no action
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // no action
  TDataSource* DataSource1 = nullptr;
  TADOQuery* stock = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button4Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm50> Form50;

void RegisterUnit50Classes();
