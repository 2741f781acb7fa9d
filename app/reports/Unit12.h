// Unit12.h: production figures per worker for a period, shown in a grid.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/StdCtrls.h"

class TDataSource;
class TDateTimePicker;
class TRadioGroup;


class TForm12 : public TForm {
  VELMORA_CLASS(TForm12)
  using inherited = TForm;
public:
  explicit TForm12(TComponent* AOwner);
  ~TForm12() override;

  TRadioGroup* RadioGroup1 = nullptr;   // "Вид продукции"
  TGroupBox* GroupBox1 = nullptr;       // "Период отбора"
  TDateTimePicker* DTPicker1 = nullptr;
  TDateTimePicker* DTPicker2 = nullptr;
  TButton* Button1 = nullptr;   // "Отбор"
  TButton* Button3 = nullptr;   // "Выход"
  TButton* Button2 = nullptr;   // "Детальный отчет"
  TButton* Button4 = nullptr;   // "Отчет"
  TDBGrid* DBGrid1 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                             plaingrid::TGridDrawState State);
  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);

protected:
  void Loaded() override;
};

extern TForm12* Form12;

void RegisterUnit12Classes();

class TADOQuery;
class TCanvas;
struct TRect;
// The grid reports' selection: the query closed, its period and product
// kind set from the form's boxes, and opened again.
void SelectGridReport(TADOQuery* Query, TRadioGroup* Kind, TDateTimePicker* Start, TDateTimePicker* End);
// Writes the product kind of the grid's current row over the kind column's
// cell: "Готовая продукция", "Заготовки" or "Ошибка"; an empty cell for a
// row without a mark.
void DrawProductKindCell(TDBGrid* Grid, const TRect& Rect, TColumn* Column);
