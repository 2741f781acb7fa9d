// Unit19.cpp: the time sheet by hours.
#include "app/reports/Unit19.h"

#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/ExcelObj.h"
#include "app/reports/Unit15.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Controls.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/ScopeExit.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

#include <QDate>

// Rebuilds, shows, prints and exports the monthly sheet of hours per worker and shift.
// RebuildTimeSheet reads dt one day at a time and writes the hours into the day columns of h_tabel
// within one transaction; the three shift queries show the result in their grids. ComboBox1Change
// gives the chosen month to the shift queries, and OpenLayoutQuery gives it to the layout query
// that both the preview and the spreadsheet export read. Form19 and DataModule6 must exist before
// a rebuild, since it works through their queries.
TFormObject<TForm19> Form19("Form19");

namespace {

constexpr TColor SheetSilver = TColor(12632256);
constexpr TColor SheetLightGreen = TColor(12639424);
// The lowest year ComboBox1Change accepts. Year text that is not a number reads as 0 and is turned
// away by the same test.
constexpr Integer FirstYear = 2007;
// FormCreate adds the years after this one up to the current year: in 2027 it adds 2026 and 2027.
constexpr Integer LastListedYear = 2025;

// A reference of its own, separate from the launcher's, so the two exports do not replace each
// other's.
TExcelAutomation& TimeSheetExcel()
{
  static TExcelAutomation Excel;
  return Excel;
}

// Grid columns: 0 the name, 1-31 the days, 32 the total.
bool IsDayColumn(TColumn* Column)
{
  // A day column is "d" followed by a number of at least 1. "d7" passes, "d" is too short, and
  // "data" fails because toInt gives 0 for "ata".
  const String Name = Column->FieldName();
  return Name.size() > 1 && Name[0] == QLatin1Char('d') && Name.mid(1).toInt() >= 1;
}

TADOQuery* ShiftSheet(Integer Shift)
{
  TADOQuery* const Sheets[] = {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3};
  // Shift counts from 1, so 1 picks H_Tabel_1. Callers must pass 1 to 3, as the index is not
  // checked here.
  return Sheets[Shift - 1];
}

void SetSheetMonth(TADOQuery* Query, Integer Month, Integer Year)
{
  Query->Parameters()->ParamByName(QStringLiteral("mnth"))->SetValue(Variant(Month));
  Query->Parameters()->ParamByName(QStringLiteral("yea"))->SetValue(Variant(Year));
}

} // namespace

// Another user's change of the month met while it is rebuilt.
static String MonthChangedText()
{
  return QStringLiteral("Табель не пересчитан: пока он пересчитывался, другой пользователь изменил табель за этот "
                        "месяц. Ничего не записано.");
}

void RebuildTimeSheet(Integer Month, Integer Year, const std::function<void(Integer Day)>& Progress)
{
  TADOConnection* Db = DataModule6->ADO_DB;
  TADOQuery* Day = Form19->dt;
  // Begins with " and" because it is appended to the where clause built below for each worker and
  // shift.
  const String Key = QStringLiteral(" and month=%1 and year=%2").arg(ArgText(Month), ArgText(Year));
  // Half a rebuilt month is worse than the old one: either every day is
  // written again or nothing changes.
  ScopeExit CloseDay([Day] { Day->Close(); });
  RunInTransaction(
    [&] {
      // The month's rows as they are now, held: the delete takes those and
      // no row another user adds meanwhile.
      const Int64 Held =
        ExecuteScalar(QStringLiteral("select count(*) from (select 1 from accounts_dep.h_tabel where month=:m and "
                                     "year=:y for update) t"),
                      {{"m", Month}, {"y", Year}})
          .AsInt64();
      DataModule6->DelSmena->SetCommandText(QStringLiteral("delete from accounts_dep.h_tabel where month=%1 and year=%2")
                                                .arg(ArgText(Month), ArgText(Year)));
      DataModule6->DelSmena->Execute();
      // Held counts the rows locked above. If 40 were held and 41 deleted, a row was added in
      // between, and the exception abandons the rebuild.
      if (DataModule6->DelSmena->RowsAffected() != Held)
        throw EDatabaseError(MonthChangedText());
      const Integer Days = DaysInAMonth(Word(Year), Word(Month));
      for (Integer D = 1; D <= Days; ++D) {
        // The query runs once per calendar day and has to be closed for the next date to take
        // effect at Open.
        Day->Close();
        Day->Parameters()->ParamByName(QStringLiteral("data"))->SetValue(
          Variant(EncodeDate(Word(Year), Word(Month), Word(D))));
        Day->Open();
        for (Day->First(); !Day->Eof(); Day->Next()) {
          const Integer Shift = Day->FieldByName(QStringLiteral("smena"))->AsInteger();
          const Integer Worker = Day->FieldByName(QStringLiteral("w_id"))->AsInteger();
          const qint64 Hours = Day->FieldByName(QStringLiteral("tim"))->AsLargeInt();
          const String Row = QStringLiteral(" where w_id=%1 and smena=%2").arg(ArgText(Worker), ArgText(Shift)) + Key;
          TADOQuery* Control = DataModule6->Control;
          Control->Close();
          Control->SQL()->SetText(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel") + Row);
          Control->Open();
          const Integer Count = Control->FieldByName(QStringLiteral("cnt"))->AsInteger();
          Control->Close();
          // The delete emptied the month, so a worker's first day in a shift counts 0 and inserts
          // the row, and later days update it. Eight hours on day 5 give "set d5=8". The value is
          // replaced, not added to, so dt must give one row per worker, shift and day.
          DataModule6->H_Tabel_ins->SetCommandText(
            Count != 0 ? QStringLiteral("update accounts_dep.h_tabel set d%1=%2").arg(ArgText(D), ArgText(Hours)) + Row
                       : QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) "
                                        "values(%2, %3, %4, %5, %6)")
                             .arg(ArgText(D),
                                  ArgText(Shift),
                                  ArgText(Worker),
                                  ArgText(Month),
                                  ArgText(Year),
                                  ArgText(Hours)));
          DataModule6->H_Tabel_ins->Execute();
          // The row counted a moment ago may have gone meanwhile: its hours
          // are not lost quietly, the whole month stays as it was.
          if (DataModule6->H_Tabel_ins->RowsAffected() != 1)
            throw EDatabaseError(MonthChangedText());
        }
        Day->Close();
        // The callback may be empty. It runs inside the transaction, so the call for the last day
        // does not yet mean that the month is committed.
        if (Progress)
          Progress(D);
      }
    },
    Db);
}

TForm19::TForm19(TComponent* AOwner) : TForm(AOwner) {}

TForm19::~TForm19()
{
  // RebuildTimeSheet reaches dt through this global, so it must not go on pointing to a destroyed
  // form.
  if (Form19 == this)
    Form19 = nullptr;
}

void TForm19::Loaded()
{
  inherited::Loaded();
  BindOwned(this, PageControl1, "PageControl1", TabSheet1, "TabSheet1", TabSheet2, "TabSheet2", TabSheet3, "TabSheet3",
            DBGrid1, "DBGrid1", DBGrid2, "DBGrid2", DBGrid3, "DBGrid3", DataSource1, "DataSource1", DataSource2,
            "DataSource2", DataSource3, "DataSource3", Button1, "Button1", Button2, "Button2", PB, "PB", ComboBox1,
            "ComboBox1", ComboBox2, "ComboBox2", Button5, "Button5", Button6, "Button6", Button4, "Button4", dt, "dt");
}

// The first entry is month 1. With nothing chosen ItemIndex is -1 and the result 0, which is no
// valid month.
Integer TForm19::Month() const { return ComboBox1->ItemIndex() + 1; }
Integer TForm19::Year() const { return ComboBox2->Text().toInt(); }

// The years run from the first the sheet was kept to this one, so that the
// current month can always be chosen.
void TForm19::FormCreate(TObject*)
{
  CommonFormSetup(this);
  const Integer ThisYear = QDate::currentDate().year();
  for (Integer Y = LastListedYear + 1; Y <= ThisYear; ++Y)
    ComboBox2->Items()->Add(QString::number(Y));
  const Integer Index = ComboBox2->Items()->IndexOf(QString::number(ThisYear));
  // When the current year is not in the list the last entry is chosen; for an empty list that
  // index is -1, no choice.
  ComboBox2->SetItemIndex(Index >= 0 ? Index : ComboBox2->Items()->Count() - 1);
}

// Puts back the plain caption, which Button2Click replaces with a running count.
void TForm19::FormActivate(TObject*) { Button2->SetCaption(QStringLiteral("Excel")); }

void TForm19::FormClose(TObject*, TCloseAction&) {}

void TForm19::ColourDayColumns(TDBGrid* Grid)
{
  const Integer M = Month(), Y = Year();
  const Integer Days = DaysInAMonth(Word(Y), Word(M));
  // The weekday of the 1st, with Sunday as 1 and Saturday as 7. In a month starting on a Saturday
  // C is 7, so day 1 gives 8 % 7 = 1, a Saturday, and day 2 gives 9 % 7 = 2, a Sunday.
  const Integer C = DayOfWeek(EncodeDate(Word(Y), Word(M), 1));
  for (Integer K = 1; K <= 31; ++K) {
    TColumn* Column = Grid->Columns()->Items(K);
    if (K <= Days) {
      const bool Weekend = (C + K) % 7 == 1 || (C + K) % 7 == 2;   // Saturday, Sunday
      const TColor Colour = Weekend ? clRed : clWindowText;
      Column->Font()->SetColor(Colour);
      Column->Title()->Font()->SetColor(Colour);
      // Set back explicitly, since a shorter month shown before may have locked days 29 to 31.
      Column->SetReadOnly(false);
    } else {
      // Days the month does not have cannot be edited, and their text takes the window colour so
      // that it disappears. DBGrid1DrawColumnCell reads ReadOnly to hide their zeros in the same
      // way.
      Column->SetReadOnly(true);
      Column->Font()->SetColor(clWindow);
      Column->Title()->Font()->SetColor(SheetSilver);
    }
  }
}

void TForm19::ComboBox1Change(TObject*)
{
  if (ComboBox1->ItemIndex() < 0 || Year() < FirstYear)
    return;
  TDBGrid* const Grids[] = {DBGrid1, DBGrid2, DBGrid3};
  for (Integer Shift = 1; Shift <= 3; ++Shift) {
    TADOQuery* Sheet = ShiftSheet(Shift);
    Sheet->Close();
    SetSheetMonth(Sheet, Month(), Year());
    Sheet->Open();
    // Repeated for each chosen month, because weekends and the number of days move with it.
    ColourDayColumns(Grids[Shift - 1]);
  }
}

void TForm19::DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column,
                                    plaingrid::TGridDrawState State)
{
  auto* Grid = dynamic_cast<TDBGrid*>(Sender);
  if (!Grid || !IsDayColumn(Column) || !Column->Field())
    return;
  TCanvas* C = Grid->Canvas();
  // This font colour is taken as the sign of a selected cell, which is left as the grid drew it.
  if (C->Font()->Color() == clHighlightText)
    return;
  // Red is the weekend colour set by ColourDayColumns; it is noted here so that the branches below
  // keep it.
  const bool Red = C->Font()->Color() == clRed;
  const Integer Hours = Column->Field()->AsInteger();
  // Zeros are greyed, 8 hours are bold, and more than 8, such as 12, are bold on green. Values
  // from 1 to 7 reach the last branch and keep the grid's own look.
  if (Hours == 0) {
    if (Column->ReadOnly())
      C->Font()->SetColor(clWindow);
    else if (!Red)
      C->Font()->SetColor(SheetSilver);
  } else if (Hours == 8) {
    C->Font()->SetStyle(TFontStyles{fsBold});
    if (!Red)
      C->Font()->SetColor(clWindowText);
  } else if (Hours > 8) {
    C->Font()->SetStyle(TFontStyles{fsBold});
    C->Brush()->SetColor(SheetLightGreen);
  } else {
    return;
  }
  // The fill uses the brush chosen above and must come before the text, which it would otherwise
  // cover.
  C->FillRect(Rect);
  Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

void TForm19::Button1Click(TObject*)
{
  const Integer M = Month(), Y = Year();
  for (Integer Shift = 1; Shift <= 3; ++Shift)
    ShiftSheet(Shift)->Close();
  dt->Close();
  // The maximum is the length of the month, so the day numbers reported by the rebuild fill the
  // bar exactly on the last day.
  PB->SetMax(DaysInAMonth(Word(Y), Word(M)));
  PB->SetPosition(1);
  PB->SetVisible(true);
  // The sheets come back whether the rebuild went through or not.
  ScopeExit Reopen([this] {
    // Reopened with the parameters ComboBox1Change set last. This also runs when the rebuild
    // throws, and the exception then goes on to the caller.
    for (Integer Shift = 1; Shift <= 3; ++Shift)
      ShiftSheet(Shift)->Open();
    PB->SetVisible(false);
  });
  RebuildTimeSheet(M, Y, [this](Integer Day) { PB->SetPosition(Day); });
}

void TForm19::Button5Click(TObject*)
{
  for (Integer Shift = 1; Shift <= 3; ++Shift) {
    ShiftSheet(Shift)->Close();
    // The parameters are unchanged, so this reads the same month again with whatever has been
    // saved since.
    ShiftSheet(Shift)->Open();
  }
}

TADOQuery* TForm19::OpenLayoutQuery()
{
  // Creates Form15 when needed, so callers may use it right after this call. The query is returned
  // open, and closing it is left to the caller.
  TADOQuery* Query = CreateOnFirstUse(Form15)->H_Tabel;
  Query->Close();
  SetSheetMonth(Query, Month(), Year());
  Query->Open();
  return Query;
}

void TForm19::Button6Click(TObject*)
{
  TADOQuery* Query = OpenLayoutQuery();
  // The report reads the query while its pages are prepared, so it is closed only on leaving the
  // method, also after an exception.
  ScopeExit CloseQuery([Query] { Query->Close(); });
  Form15->QRLabel1->SetCaption(ComboBox1->Items()->Strings(ComboBox1->ItemIndex()) + QStringLiteral(" ") +
                               ComboBox2->Text() + QStringLiteral(" г."));
  Form15->Report1->Prepare();
  Form15->Report1->PreviewModal();   // as the launcher's reports
}

void TForm19::Button2Click(TObject*)
{
  TADOQuery* Query = OpenLayoutQuery();
  TExcelAutomation& Excel = TimeSheetExcel();
  if (Excel.OpenExcelWorkbook(String()) == -1) {
    Screen->SetCursor(crDefault);
    return;
  }
  // Kept hidden while the cells are written, because showing the application saves the workbook;
  // that waits until the last row is in.
  Excel.SetExcelVisible(false);
  const Integer Count = Query->RecordCount();
  Button2->SetCaption(QStringLiteral("Excel (0 из %1)").arg(Count));
  const String MonthName = ComboBox1->Items()->Strings(ComboBox1->ItemIndex());
  // Turns the -1 of a failed write into false, so that calls can be chained in a condition. Cells
  // go to sheet 1 with column fitting on.
  const auto Write = [&Excel](Integer Column, Integer Row, const String& Text, bool AsText, bool Bold) {
    return Excel.WriteExcelCell(1, Column, Row, Text, AsText, true, Bold) != -1;
  };
  if (!Write(1, 1, MonthName + QStringLiteral(" ") + ComboBox2->Text(), true, true) ||
      !Write(1, 2, QStringLiteral("Фамилия И.О."), true, true))
    return;
  // Column 1 holds the names, so day D goes to column D + 1: day 31 is column 32, and the total
  // follows in 33. All 31 heads are written, whatever the length of the month.
  for (Integer D = 1; D <= 31; ++D)
    if (!Write(D + 1, 2, QString::number(D), false, true))
      return;
  if (!Write(33, 2, QStringLiteral("Итого"), true, true))
    return;
  // The title and the heads take rows 1 and 2. The first worker is in row 3, and the caption's Row
  // - 2 then gives 1.
  Integer Row = 3;
  for (Query->First(); !Query->Eof(); Query->Next(), ++Row) {
    if (!Write(1, Row, Query->FieldByName(QStringLiteral("fio"))->AsString(), true, false))
      return;
    // Summed here from sd1 to sd31, so the total always agrees with the day cells written in the
    // same row.
    qint64 Total = 0;
    for (Integer D = 1; D <= 31; ++D) {
      const qint64 Hours = Query->FieldByName(QStringLiteral("sd%1").arg(D))->AsLargeInt();
      Total += Hours;
      if (!Write(D + 1, Row, QString::number(Hours), false, false))
        return;
    }
    if (!Write(33, Row, QString::number(Total), false, false))
      return;
    Button2->SetCaption(QStringLiteral("Excel (%1 из %2)").arg(ArgText(Row - 2), ArgText(Count)));
    // Lets the new caption be painted during the loop. Other waiting events are handled here too,
    // so code called from them may run between two rows.
    Application->ProcessMessages();
  }
  Excel.SetExcelVisible(true);
  Query->Close();
}

void RegisterUnit19Classes()
{
  using F = TForm19;
  RegisterClassInfo<F, TForm>("TForm19")
    .Handler("FormCreate", &F::FormCreate)
    .Handler("FormActivate", &F::FormActivate)
    .Handler("FormClose", &F::FormClose)
    .Handler("ComboBox1Change", &F::ComboBox1Change)
    .Handler("DBGrid1DrawColumnCell", &F::DBGrid1DrawColumnCell)
    .Handler("Button1Click", &F::Button1Click)
    .Handler("Button2Click", &F::Button2Click)
    .Handler("Button5Click", &F::Button5Click)
    .Handler("Button6Click", &F::Button6Click);
}
