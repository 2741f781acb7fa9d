// Unit13.h: production figures per product for a period, shown in a grid.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/StdCtrls.h"

class TDataSource;
class TDateTimePicker;
class TRadioGroup;


class TForm13 : public TForm {
  VELMORA_CLASS(TForm13)
  using inherited = TForm;
public:
  explicit TForm13(TComponent* AOwner);
  ~TForm13() override;

  TRadioGroup* RadioGroup1 = nullptr;   // "Вид продукции"
  TGroupBox* GroupBox1 = nullptr;       // "Период отбора"
  TDateTimePicker* DTPicker1 = nullptr;
  TDateTimePicker* DTPicker2 = nullptr;
  TButton* Button1 = nullptr;   // "Отбор"
  TButton* Button3 = nullptr;   // "Выход"
  TButton* Button2 = nullptr;   // "Печать"
  TDBGrid* DBGrid1 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                             plaingrid::TGridDrawState State);
  void Button2Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TForm13* Form13;

void RegisterUnit13Classes();
