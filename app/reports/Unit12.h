// Unit12.h: production figures per worker for a period, shown in a grid;
// and the form the two grid reports share.
#pragma once

#include "platform/data/DBGrids.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDataSource;
class TDateTimePicker;
class TRadioGroup;

// A product kind, a period, "Отбор" and a grid whose kind column is
// written as words.
class TGridReportForm : public TForm {
  VELMORA_CLASS(TGridReportForm)
  using inherited = TForm;
public:
  explicit TGridReportForm(TComponent* AOwner);

  TRadioGroup* RadioGroup1 = nullptr;   // "Вид продукции"
  TGroupBox* GroupBox1 = nullptr;       // "Период отбора"
  TDateTimePicker* DTPicker1 = nullptr;
  TDateTimePicker* DTPicker2 = nullptr;
  TButton* Button1 = nullptr;   // "Отбор"
  TButton* Button3 = nullptr;   // "Выход"
  TDBGrid* DBGrid1 = nullptr;
  TDataSource* DataSource1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                             plaingrid::TGridDrawState State);

protected:
  void Loaded() override;
  // The data module's query the form shows.
  virtual TADOQuery* ReportQuery() const { return nullptr; }
};

class TForm12 : public TGridReportForm {
  VELMORA_CLASS(TForm12)
  using inherited = TGridReportForm;
public:
  explicit TForm12(TComponent* AOwner);
  ~TForm12() override;

  TButton* Button2 = nullptr;   // "Детальный отчет"
  TButton* Button4 = nullptr;   // "Отчет"

  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);

protected:
  void Loaded() override;
  TADOQuery* ReportQuery() const override;
};

extern TFormObject<TForm12> Form12;

// Writes the product kind of the grid's current row over the kind column's
// cell: "Готовая продукция", "Заготовки" or "Ошибка"; an empty cell for a
// row without a mark.
void DrawProductKindCell(TDBGrid* Grid, const TRect& Rect, TColumn* Column);

void RegisterUnit12Classes();
