// Unit29.h: the item kind editor: name and keeping department of a new kind
// or of the current row of the kinds list.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBLookupComboBox;
class TDataSource;
class TADOTable;

class TForm29 : public TForm {
  VELMORA_CLASS(TForm29)
  using inherited = TForm;
public:
  explicit TForm29(TComponent* AOwner);
  ~TForm29() override;

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;                      // name
  TLabel* Label2 = nullptr;
  TDBLookupComboBox* p_department = nullptr;   // "Склад"
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;                  // "Записать"
  TButton* Button2 = nullptr;                  // "Отмена"
  TADOTable* cb_department = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void FormMouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void FormMouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);

protected:
  void Loaded() override;
};

extern TFormObject<TForm29> Form29;

void RegisterUnit29Classes();
