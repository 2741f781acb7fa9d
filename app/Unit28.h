// Unit28.h: the item kinds list: search by name, add, change and delete
// kinds, and open the stock-item catalogue limited to one kind.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBGridEh;
class TDataSource;

class TForm28 : public TForm {
  VELMORA_CLASS(TForm28)
  using inherited = TForm;
public:
  explicit TForm28(TComponent* AOwner);
  ~TForm28() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Добавить"
  TButton* Button2 = nullptr;   // "Изменить"
  TButton* Button3 = nullptr;   // "Удалить"
  TButton* Button4 = nullptr;   // "Выход"
  TEdit* Edit1 = nullptr;       // search by the beginning of the name
  TPanel* Panel6 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  // The cell button of a row: the catalogue of that kind's items.
  void DBGridEh1Columns2CellButtons0Click(TObject* Sender, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm28> Form28;

void RegisterUnit28Classes();
