// Unit18.h: the report launcher: a product kind and a period, five printed
// reports previewed over them, and the product summary written into a new
// spreadsheet workbook.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

class TADOQuery;
class TDataSet;
class TDateTimePicker;
class TLayoutForm;
class TRadioGroup;

class TForm18 : public TForm {
  VELMORA_CLASS(TForm18)
  using inherited = TForm;
public:
  explicit TForm18(TComponent* AOwner);
  ~TForm18() override;

  TRadioGroup* RadioGroup1 = nullptr;   // "Вид продукции"
  TGroupBox* GroupBox1 = nullptr;       // "Период отбора"
  TDateTimePicker* DTPicker1 = nullptr;
  TDateTimePicker* DTPicker2 = nullptr;
  TButton* Button4 = nullptr;   // "Отчет по рабочим"
  TButton* Button2 = nullptr;   // "Отчет по продукции"
  TButton* Button1 = nullptr;   // "Детальный отчет по рабочим"
  TButton* Button3 = nullptr;   // "Детальный отчет по продукции"
  TButton* Button7 = nullptr;   // "Детальный отчет по заявкам"
  TButton* Button6 = nullptr;   // "Excel (0 из 0)"
  TButton* Button5 = nullptr;   // "Выход"
  TADOQuery* XLS_Rep = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);

  // Sets the period parameters data1 and data2 of Query from the pickers
  // and filters it on the chosen product kind.
  void SelectPeriodAndKind(TADOQuery* Query) const;
  // The title the reports print: the report name and the period.
  String ReportTitle(const String& Name) const;
  // Runs a layout over the period and kind, then shows it in the preview.
  void RunLayout(TLayoutForm* Layout, const String& Name, bool CloseFirst);

protected:
  void Loaded() override;
};

extern TFormObject<TForm18> Form18;

// The spreadsheet routines of this unit (the process-route list uses them
// too); they share this unit's reference to the application.
Integer OpenExcelWorkbook(const String& FileName);
Integer SetExcelVisible(bool Visible);
Integer WriteExcelCell(Integer Sheet, Integer Column, Integer Row, const String& Text);

// The period's rows are those from the first day to the last day chosen,
// both included: data2 is the day after the end date.
void SetReportPeriod(TADOQuery* Query, TDateTime Start, TDateTime End);
// The product kind of the launcher and the grid reports: 0 all, 1 finished
// products (naimen=0), 2 blanks (naimen=1).
void SetProductKindFilter(TDataSet* Query, Integer KindIndex);

void RegisterUnit18Classes();
