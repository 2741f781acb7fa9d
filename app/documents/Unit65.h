// Unit65.h: the purchase-request lines being bought, several of which are
// taken over into the receipt order whose lines are open.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBGridEh;
class TDataSource;

class TForm65 : public TForm {
  VELMORA_CLASS(TForm65)
  using inherited = TForm;
public:
  explicit TForm65(TComponent* AOwner);
  ~TForm65() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button2 = nullptr;   // "Выбрать"
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* purchase_spec = nullptr;

  void FormCreate(TObject* Sender);
  void Button2Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm65> Form65;

void RegisterUnit65Classes();
