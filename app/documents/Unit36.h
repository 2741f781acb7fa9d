// Unit36.h: the raw-material stock list: what each raw-material warehouse
// holds of each item, and the way to its receipt orders and issues.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;

class TForm36 : public TForm {
  VELMORA_CLASS(TForm36)
  using inherited = TForm;
public:
  explicit TForm36(TComponent* AOwner);
  ~TForm36() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Приход"
  TButton* Button2 = nullptr;   // "Перемещение": no action
  TButton* Button3 = nullptr;   // "Расход"
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // no action
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm36> Form36;

void RegisterUnit36Classes();
