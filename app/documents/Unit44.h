// Unit44.h: the production request line dialog: product (only one with a
// process route), quantity, paint and price, with the duplicate, paint and
// below-cost checks.
#pragma once

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDBLookupComboBox;
class TDBText;
class TDataSource;
class TADOQuery;

class TForm44 : public TForm {
  VELMORA_CLASS(TForm44)
  using inherited = TForm;
public:
  explicit TForm44(TComponent* AOwner);
  ~TForm44() override;

  // Written by the stock-item list in pick mode 5 through the form object;
  // 0 is "not chosen".
  Integer ItemId = 0;
  Integer ItemNeedsRal = 0;
  Integer MaterialId = 0;

  TGroupBox* GroupBox1 = nullptr;   // "Заявка в производство №"
  TEdit* Edit2 = nullptr;           // product, read-only
  TButton* Button5 = nullptr;       // "...": pick the product
  TLabel* Label2 = nullptr;         // the product's unit
  TEdit* Edit3 = nullptr;           // quantity
  TDBLookupComboBox* LCB_ral = nullptr;
  TEdit* Edit1 = nullptr;           // price
  TDBText* DBText1 = nullptr;       // the product's cost price
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;       // "Записать"
  TButton* Button2 = nullptr;       // "Отмена"
  TDataSource* DS_ral = nullptr;
  TDataSource* DS_cost_price = nullptr;
  TADOQuery* cnt_ii = nullptr;
  TADOQuery* ral = nullptr;
  TADOQuery* cost_price = nullptr;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Button1Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Edit3KeyPress(TObject* Sender, QChar& Key);
  void Edit1KeyPress(TObject* Sender, QChar& Key);

protected:
  void Loaded() override;

private:
  bool CheckLine(String& Quantity, String& Price, Integer& Paint);
};

extern TFormObject<TForm44> Form44;

// The stock items a request line may make: those with a process route.
extern const char* const RequestProductSql;

void RegisterUnit44Classes();
