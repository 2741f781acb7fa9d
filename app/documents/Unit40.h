// Unit40.h: the receipt-line dialog: the item picked from the catalogue, the
// quantity and the unit price of a line of a raw-material receipt order.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TGroupBox;
class TLabel;

class TForm40 : public TForm {
  VELMORA_CLASS(TForm40)
  using inherited = TForm;
public:
  explicit TForm40(TComponent* AOwner);
  ~TForm40() override;

  // The line's item and its unit (written by the catalogue's pick), and the
  // line being changed.
  Integer ItemId = 0;
  Integer MsmId = 0;
  Integer LineId = 0;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit2 = nullptr;     // "ТМЦ:", filled by picking
  TButton* Button5 = nullptr;  // "..."
  TEdit* Edit3 = nullptr;     // "Количество:"
  TEdit* Edit4 = nullptr;     // "Цена:"
  TLabel* Label5 = nullptr;   // the picked item's unit
  TButton* Button1 = nullptr;  // "Записать"
  TButton* Button2 = nullptr;  // "Отмена"

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button5Click(TObject* Sender);
  void Edit3KeyPress(TObject* Sender, QChar& Key);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm40> Form40;

void RegisterUnit40Classes();
