// Unit39.h: the raw-material receipt-order header dialog: date, the
// accompanying document's number, the supplier and the receiving warehouse.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDataSource;
class TDateTimePicker;
class TDBLookupComboboxEh;
class TGroupBox;

class TForm39 : public TForm {
  VELMORA_CLASS(TForm39)
  using inherited = TForm;
public:
  explicit TForm39(TComponent* AOwner);
  ~TForm39() override;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;   // "Номер:", shown only
  TDateTimePicker* DateTimePicker1 = nullptr;
  TEdit* Edit2 = nullptr;   // "Сопроводит. док-т:"
  TDBLookupComboboxEh* cb_jur_person = nullptr;
  TDBLookupComboboxEh* cb_department = nullptr;
  TButton* Button1 = nullptr;   // "Записать"
  TButton* Button2 = nullptr;   // "Отмена"
  TDataSource* DS_jur_person = nullptr;
  TDataSource* DS_department = nullptr;
  TADOQuery* jur_person = nullptr;
  TADOQuery* department = nullptr;

  void FormCreate(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, QChar& Key);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm39> Form39;

void RegisterUnit39Classes();
