// Unit58.h: the role editor: name, system name and active flag of a new
// role or of the current row of the shared roles list.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TForm58 : public TForm {
  VELMORA_CLASS(TForm58)
  using inherited = TForm;
public:
  explicit TForm58(TComponent* AOwner);
  ~TForm58() override;

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit2 = nullptr;          // name
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;          // system name
  TCheckBox* CheckBox1 = nullptr;  // "Активна"
  TPanel* Panel1 = nullptr;
  TButton* Button5 = nullptr;      // "Записать"
  TButton* Button4 = nullptr;      // "Выход"

  void FormCreate(TObject* Sender);
  void Button5Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm58> Form58;

void RegisterUnit58Classes();
