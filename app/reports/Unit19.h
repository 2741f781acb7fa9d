// Unit19.h: the time sheet by hours: for a month, the hours each worker
// worked on each day, one page per shift; rebuilt from the shift log,
// printed through its layout and written into a spreadsheet workbook.
#pragma once

#include "platform/data/ADODB.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TDataSource;
class TPageControl;
class TProgressBar;
class TTabSheet;

class TForm19 : public TForm {
  VELMORA_CLASS(TForm19)
  using inherited = TForm;
public:
  explicit TForm19(TComponent* AOwner);
  ~TForm19() override;

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;   // "Смена №1"
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TDBGrid* DBGrid1 = nullptr;
  TDBGrid* DBGrid2 = nullptr;
  TDBGrid* DBGrid3 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDataSource* DataSource2 = nullptr;
  TDataSource* DataSource3 = nullptr;
  TButton* Button1 = nullptr;   // "Перестроить"
  TButton* Button2 = nullptr;   // "Excel"
  TProgressBar* PB = nullptr;
  TComboBox* ComboBox1 = nullptr;   // month
  TComboBox* ComboBox2 = nullptr;   // year
  TButton* Button5 = nullptr;   // "Обновить"
  TButton* Button6 = nullptr;   // "Печать"
  TButton* Button4 = nullptr;   // "Выход"
  TADOQuery* dt = nullptr;

  // The month (1-12) and year chosen.
  Integer Month() const;
  Integer Year() const;

  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void ComboBox1Change(TObject* Sender);
  void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                             plaingrid::TGridDrawState State);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);

protected:
  void Loaded() override;

private:
  void ColourDayColumns(TDBGrid* Grid);
  // Opens the print layout's query over the chosen month.
  TADOQuery* OpenLayoutQuery();
};

extern TFormObject<TForm19> Form19;

// Rebuilds the time sheet of a month from the shift log, in one transaction:
// the month's rows are deleted and every worker's hours of each shift and
// day written again. Progress(Day) is called after each day.
void RebuildTimeSheet(Integer Month, Integer Year, const std::function<void(Integer Day)>& Progress = {});

void RegisterUnit19Classes();
