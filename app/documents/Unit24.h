// Unit24.h: the material-use form of the shift-record editor: the stock an
// operation's record uses. Created at start-up; nothing shows it.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;
class TDBGridEh;
class TDataSource;

class TForm24 : public TForm {
  VELMORA_CLASS(TForm24)
  using inherited = TForm;
public:
  explicit TForm24(TComponent* AOwner);
  ~TForm24() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* smena_gds_use = nullptr;

  void FormCreate(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm24> Form24;

void RegisterUnit24Classes();
