// Unit67.h: the shipment-request list, newest first; a new shipment
// request is raised for a production request through its dialog.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm67 : public TForm {
  VELMORA_CLASS(TForm67)
  using inherited = TForm;
public:
  explicit TForm67(TComponent* AOwner);
  ~TForm67() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить": starts nothing
  TButton* Button3 = nullptr;   // "Удалить": starts nothing
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* stock_out = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm67> Form67;

void RegisterUnit67Classes();
