// Unit7.h: the stock-item dialog: name, unit, kind, type and the sizes,
// masses and paint consumption of a new item or of the catalogue's current
// row. The paint flag follows from the paint consumption.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBLookupComboBox;
class TDataSource;
class TADOTable;

class TForm7 : public TForm {
  VELMORA_CLASS(TForm7)
  using inherited = TForm;
public:
  explicit TForm7(TComponent* AOwner);
  ~TForm7() override;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;    // "Наименование"
  TEdit* Edit2 = nullptr;    // "Расх. МТР"
  TEdit* Edit3 = nullptr;    // "Длина (мм)"
  TEdit* Edit4 = nullptr;    // "Толщина (мм)"
  TEdit* Edit5 = nullptr;    // "Расх. краски"
  TEdit* Edit6 = nullptr;    // "Масса"
  TDBLookupComboBox* cb_msm = nullptr;               // unit
  TDBLookupComboBox* combo_nomenclature = nullptr;   // kind
  TDBLookupComboBox* cb_operation_state = nullptr;   // item type
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Записать"
  TButton* Button2 = nullptr;   // "Отмена"
  TADOTable* nomenclature = nullptr;
  TADOTable* operation_state = nullptr;   // the item types
  TADOTable* msm = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Edit2KeyPress(TObject* Sender, QChar& Key);
  void Button1Click(TObject* Sender);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm7> Form7;

void RegisterUnit7Classes();
