// Unit59.h: the needs overview: what the request lines not yet reserved need
// in bought materials, what the warehouses hold of them and what is left to
// buy, each row coloured by the amount to buy.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

class TDataSource;
class TADOQuery;

class TForm59 : public TForm {
  VELMORA_CLASS(TForm59)
  using inherited = TForm;
public:
  explicit TForm59(TComponent* AOwner);
  ~TForm59() override;

  TDBGridEh* DBGridEh1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;   // "Новая заявка": starts nothing
  TButton* Button4 = nullptr;   // "Выход"
  TDataSource* DataSource1 = nullptr;
  TADOQuery* gds_needed = nullptr;

  void FormCreate(TObject* Sender);
  void DBGridEh1GetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                              TGridDrawState State);

protected:
  void Loaded() override;
};

extern TFormObject<TForm59> Form59;

// The colours of a needs row by its amount to buy: pale red on dark red to
// buy, pale green on green for stock beyond the need, the grid's own for 0.
const TColor NeedToBuyBackground = TColor(15658751);
const TColor NeedToBuyFont = TColor(128);
const TColor NeedCoveredBackground = TColor(15663086);
const TColor NeedCoveredFont = TColor(0x8000);

void RegisterUnit59Classes();
