// Unit35.h: the roles administration: the roles on the data grid, adding
// and changing them through the role editor (Form58).
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;

class TForm35 : public TForm {
  VELMORA_CLASS(TForm35)
  using inherited = TForm;
public:
  explicit TForm35(TComponent* AOwner);
  ~TForm35() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить", no command
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // no command
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm35> Form35;

void RegisterUnit35Classes();
