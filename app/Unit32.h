// Unit32.h: the roles list: shows and searches the roles; its add, change
// and delete buttons have no command.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGrid;
class TDataSource;

class TForm32 : public TForm {
  VELMORA_CLASS(TForm32)
  using inherited = TForm;
public:
  explicit TForm32(TComponent* AOwner);
  ~TForm32() override;

  TDBGrid* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button5 = nullptr;   // "Добавить", no command
  TButton* Button2 = nullptr;   // "Изменить", no command
  TButton* Button3 = nullptr;   // "Удалить", no command
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // search by the beginning of the name
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);

protected:
  void Loaded() override;
};

extern TFormObject<TForm32> Form32;

void RegisterUnit32Classes();
