// Unit46.h: current production: per product, the work still open with the
// material it needs and the stock; a double click opens the material
// reserve form for the product's request lines.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;
class TADOQuery;

class TForm46 : public TForm {
  VELMORA_CLASS(TForm46)
  using inherited = TForm;
public:
  explicit TForm46(TComponent* AOwner);
  ~TForm46() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Краска", the default button, no command
  TEdit* Edit2 = nullptr;
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* app_spec = nullptr;

  void FormCreate(TObject* Sender);
  void DBGridEh1DblClick(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm46> Form46;

void RegisterUnit46Classes();
