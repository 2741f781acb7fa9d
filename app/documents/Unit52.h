// Unit52.h: "Готовая продукция", the finished-goods receipt lines with
// shipment commands. Created at start-up; nothing shows it, and its
// buttons have no commands.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBGridEh;
class TDataSource;

class TForm52 : public TForm {
  VELMORA_CLASS(TForm52)
  using inherited = TForm;
public:
  explicit TForm52(TComponent* AOwner);
  ~TForm52() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Отгрузить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* spec_in = nullptr;

  void FormCreate(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm52> Form52;

void RegisterUnit52Classes();
