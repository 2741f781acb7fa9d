// Unit18.cpp: the report launcher and its spreadsheet summary.
#include "app/reports/Unit18.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/ExcelObj.h"
#include "app/reports/Unit16.h"
#include "app/reports/Unit17.h"
#include "app/reports/Unit20.h"
#include "app/reports/Unit21.h"
#include "app/reports/Unit25.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

#include <cmath>

// Takes one chosen period and product kind either to a printed layout or to a spreadsheet. The
// layout buttons create their form on first use and pass it to RunLayout, which closes, sets and
// opens the form's query, then prepares and previews the report. Button6Click puts XLS_Rep through
// the same selection and writes its rows cell by cell. The period and filter functions stand
// outside the class, and the grid reports call them too.
TFormObject<TForm18> Form18("Form18");

// The object is made at the first call and lives until the program ends, so the application
// reference taken by OpenExcelWorkbook is still there for later WriteExcelCell calls.
static TExcelAutomation& LauncherExcel()
{
  static TExcelAutomation Excel;
  return Excel;
}

Integer OpenExcelWorkbook(const String& FileName) { return LauncherExcel().OpenExcelWorkbook(FileName); }
Integer SetExcelVisible(bool Visible) { return LauncherExcel().SetExcelVisible(Visible); }
Integer WriteExcelCell(Integer Sheet, Integer Column, Integer Row, const String& Text)
{
  return LauncherExcel().WriteExcelCell(Sheet, Column, Row, Text);
}

void SetReportPeriod(TADOQuery* Query, TDateTime Start, TDateTime End)
{
  // floor drops the time of day a date may carry. For 1 to 31 March data1 is midnight on 1 March
  // and data2 midnight on 1 April.
  Query->Parameters()->ParamByName(QStringLiteral("data1"))->SetValue(Variant(TDateTime(std::floor(Start))));
  Query->Parameters()->ParamByName(QStringLiteral("data2"))->SetValue(Variant(IncDay(TDateTime(std::floor(End)))));
}

void SetProductKindFilter(TDataSet* Query, Integer KindIndex)
{
  // The index is one above the stored kind. An index other than 1 and 2, including -1 for no
  // choice, switches filtering off, which also undoes the filter of an earlier run.
  if (KindIndex == 1 || KindIndex == 2) {
    Query->SetFilter(KindIndex == 1 ? QStringLiteral("naimen=0") : QStringLiteral("naimen=1"));
    Query->SetFilteredValue(true);
  } else {
    Query->SetFilteredValue(false);
  }
}

TForm18::TForm18(TComponent* AOwner) : TForm(AOwner) {}

TForm18::~TForm18()
{
  // Cleared only while the global still refers to this form, so destroying another instance leaves
  // it alone.
  if (Form18 == this)
    Form18 = nullptr;
}

void TForm18::Loaded()
{
  inherited::Loaded();
  BindOwned(this, RadioGroup1, "RadioGroup1", GroupBox1, "GroupBox1", DTPicker1, "DTPicker1", DTPicker2, "DTPicker2",
            Button1, "Button1", Button2, "Button2", Button3, "Button3", Button4, "Button4", Button5, "Button5",
            Button6, "Button6", Button7, "Button7", XLS_Rep, "XLS_Rep");
}

void TForm18::FormCreate(TObject*) { CommonFormSetup(this); }

void TForm18::SelectPeriodAndKind(TADOQuery* Query) const
{
  SetReportPeriod(Query, DTPicker1->Date(), DTPicker2->Date());
  SetProductKindFilter(Query, RadioGroup1->ItemIndex());
}

String TForm18::ReportTitle(const String& Name) const
{
  // The end date is printed as picked, not as the following day that SetReportPeriod puts into
  // data2.
  return QStringLiteral("   ") + Name + QStringLiteral(" за период с ") + DateToStr(DTPicker1->Date()) +
         QStringLiteral(" по ") + DateToStr(DTPicker2->Date());
}

void TForm18::RunLayout(TLayoutForm* Layout, const String& Name, bool CloseFirst)
{
  // Null until the layout's Loaded has called BindLayout, so the form must be fully loaded by now.
  TADOQuery* Query = Layout->LayoutQuery();
  if (CloseFirst)
    Query->Close();
  SelectPeriodAndKind(Query);
  Query->Open();
  // The query is closed however the preview ends.
  ScopeExit CloseQuery([Query] { Query->Close(); });
  // Set ahead of Prepare, which builds the pages; a later change would not reach them.
  Layout->QRLabel1->SetCaption(ReportTitle(Name));
  Layout->Report1->Prepare();
  // Modal over the launcher: a second click behind the preview would run
  // the report again under the pages the preview shows.
  Layout->Report1->PreviewModal();
}

// A layout reads its query with the parameters of the last run until it is
// closed, so every button closes it before setting new ones.
void TForm18::Button4Click(TObject*) { RunLayout(CreateOnFirstUse(Form16), QStringLiteral("Отчет по рабочим"), true); }
void TForm18::Button2Click(TObject*) { RunLayout(CreateOnFirstUse(Form17), QStringLiteral("Отчет по продукции"), true); }
void TForm18::Button1Click(TObject*)
{
  RunLayout(CreateOnFirstUse(Form20), QStringLiteral("Детальный отчет по рабочим"), true);
}
void TForm18::Button3Click(TObject*)
{
  RunLayout(CreateOnFirstUse(Form21), QStringLiteral("Детальный отчет по продукции"), true);
}
void TForm18::Button7Click(TObject*)
{
  RunLayout(CreateOnFirstUse(Form25), QStringLiteral("Детальный отчет по заявкам"), true);
}

void TForm18::Button5Click(TObject*) { Close(); }

static String OperationWithColor(const String& Operation, Integer Color)
{
  // Zero and negative codes add nothing and 1 is named as primer; a higher code is shown by its
  // number, so 3 adds " (цвет: 3)".
  if (Color <= 0)
    return Operation;
  if (Color == 1)
    return Operation + QStringLiteral(" (грунт)");
  return Operation + QStringLiteral(" (цвет: ") + IntToStr(Color) + QStringLiteral(")");
}

// The product summary, one row per product, operation and colour.
void TForm18::Button6Click(TObject*)
{
  Screen->SetCursor(crHourGlass);
  // Restores the cursor on every way out, including an exception and the early returns after a
  // failed spreadsheet call.
  ScopeExit RestoreCursor([] { Screen->SetCursor(crDefault); });
  XLS_Rep->Close();
  SelectPeriodAndKind(XLS_Rep);
  XLS_Rep->Open();
  if (OpenExcelWorkbook(String()) == -1)
    return;
  const Integer Count = XLS_Rep->RecordCount();
  Button6->SetCaption(QStringLiteral("Excel (0 из %1)").arg(Count));
  const char* const Heads[] = {"Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во"};
  // WriteExcelCell takes the column before the row, the reverse of TExcelApplication::Cells. Both
  // count from 1, hence C + 1.
  for (Integer C = 0; C < 5; ++C)
    if (WriteExcelCell(1, C + 1, 1, QString::fromUtf8(Heads[C])) == -1)
      return;
  // Row 1 holds the heads, so the first record goes to row 2 and the caption, showing Row - 1,
  // then reads 1.
  Integer Row = 2;
  XLS_Rep->First();
  while (!XLS_Rep->Eof()) {
    // These texts must keep the order of Heads. A naimen other than 0 counts as "Заготовки" here,
    // and kolvo is rounded to a whole number with halves away from zero: 2.5 becomes 3.
    const String Texts[] = {
      XLS_Rep->FieldByName(QStringLiteral("nom"))->AsString(),
      OperationWithColor(XLS_Rep->FieldByName(QStringLiteral("vid"))->AsString(),
                         XLS_Rep->FieldByName(QStringLiteral("color"))->AsInteger()),
      XLS_Rep->FieldByName(QStringLiteral("naimen"))->AsInteger() == 0 ? QStringLiteral("Готовая продукция")
                                                                         : QStringLiteral("Заготовки"),
      FloatToStr(XLS_Rep->FieldByName(QStringLiteral("mass"))->AsFloat()),
      IntToStr(Integer(std::llround(XLS_Rep->FieldByName(QStringLiteral("kolvo"))->AsFloat())))};
    for (Integer C = 0; C < 5; ++C)
      if (WriteExcelCell(1, C + 1, Row, Texts[C]) == -1)
        return;
    XLS_Rep->Next();
    Button6->SetCaption(QStringLiteral("Excel (%1 из %2)").arg(ArgText(Row - 1), ArgText(Count)));
    ++Row;
  }
  // Comes last, because showing the application saves the workbook as it stands and hands it to
  // the spreadsheet program.
  SetExcelVisible(true);
  XLS_Rep->Close();
}

void RegisterUnit18Classes()
{
  using F = TForm18;
  RegisterClassInfo<F, TForm>("TForm18")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button3Click", &F::Button3Click)
    .Handler("Button4Click", &F::Button4Click)
    .Handler("Button5Click", &F::Button5Click)
    .Handler("Button6Click", &F::Button6Click)
    .Handler("Button7Click", &F::Button7Click);
}
