// Unit57.h: the choice of the warehouse an issue line's material leaves
// from, among the warehouses that hold the item.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDBLookupComboBox;
class TDataSource;

class TForm57 : public TForm {
  VELMORA_CLASS(TForm57)
  using inherited = TForm;
public:
  explicit TForm57(TComponent* AOwner);
  ~TForm57() override;

  TDBLookupComboBox* LCB_id_stk = nullptr;
  TButton* Button1 = nullptr;   // "Выбрать"
  TButton* Button2 = nullptr;   // "Выход"
  TDataSource* DS_stk_id = nullptr;
  TADOQuery* stk_id = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TFormObject<TForm57> Form57;

void RegisterUnit57Classes();
