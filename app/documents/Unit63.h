// Unit63.h: the purchase-line dialog: a bought material picked from the
// stock-item list, its quantity and price, added to a purchase request.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TADOQuery;

class TForm63 : public TForm {
  VELMORA_CLASS(TForm63)
  using inherited = TForm;
public:
  explicit TForm63(TComponent* AOwner);
  ~TForm63() override;

  // Written by the stock-item list's pick; published. MaterialId is the
  // material the line buys (0: none chosen); ItemId and Ral are what the
  // pick writes of the same item besides.
  Integer MaterialId = 0;
  Integer ItemId = 0;
  Integer Ral = 0;

  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit2 = nullptr;      // material, filled by the pick
  TButton* Button5 = nullptr;  // "...": pick the material
  TEdit* Edit3 = nullptr;      // quantity
  TLabel* Label2 = nullptr;    // the material's unit
  TEdit* Edit1 = nullptr;      // price per unit
  TButton* Button1 = nullptr;  // "Записать"
  TButton* Button2 = nullptr;  // "Отмена"
  TADOQuery* cnt_ii = nullptr;

  void FormCreate(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, QChar& Key);
  void Button1Click(TObject* Sender);
  void Button5Click(TObject* Sender);

protected:
  void Loaded() override;

private:
  bool AlreadyListed(Integer PurchaseDocId);
};

extern TFormObject<TForm63> Form63;

// The stock-item text the material pick shows: bought materials only.
extern const char* const PurchaseMaterialSql;

void RegisterUnit63Classes();
