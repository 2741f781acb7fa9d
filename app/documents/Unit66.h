// Unit66.h: the price dialog of a purchase line.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TForm66 : public TForm {
  VELMORA_CLASS(TForm66)
  using inherited = TForm;
public:
  explicit TForm66(TComponent* AOwner);
  ~TForm66() override;

  TGroupBox* GroupBox1 = nullptr;   // captioned with the material's name
  TEdit* Edit1 = nullptr;           // price per unit
  TButton* Button1 = nullptr;       // "Записать"
  TButton* Button2 = nullptr;       // "Отмена"

  void FormCreate(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, QChar& Key);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm66> Form66;

void RegisterUnit66Classes();
