// filter_dialog_sample.cpp: a list form's TDBGridEh over a table of the test
// server with its column filters in the titles, for the desktop test of the
// filter drop-down and the custom-filter dialog under a real window manager.
// The form's title tells the driver what it cannot see from outside:
//   "FILTER: rows=<records shown> | dd=<1 while the drop-down shows>
//    | dlg=<1 while the dialog shows> | cond=<the name column's condition>
//    | name=<x,y> (the first row's name cell, in the form's client area)
//    | custom=<x,y> (the drop-down's "(Условие...)" button, on the screen)
//    | focus=<control> | fbtn=<x,y> (the name title's filter button, in the
//    form's client area)"
#include "tests/desktop/DBGridSample.h"

#include "gridlib/tools/DBGridEhSimpleFilterDlg.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "gridlib/tools/DBGridFilterDropDownFormsEh.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_filter",
           "create table dg_filter (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_filter select g, case when g in (4, 9) then 'Washer special ' || g else 'Part ' || g end, "
           "g * 1.5, date '2026-01-01' + g from generate_series(1, 12) g"},
          "select id, s_name, n_qty, d_made from dg_filter order by id")
  {
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterEh);
    Grid->STFilter()->SetInstantApply(true);
    Parts->Open();
  }

  String Report() override
  {
    TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm();
    TDBGridEhSimpleFilterDialog* D = DBGridEhSimpleFilterDialog();
    String Custom = QStringLiteral("0,0");
    if (F->Visible() && F->FCustomFilterButton->Visible()) {
      const TPoint P = F->FCustomFilterButton->ClientToScreen(
          TPoint(F->FCustomFilterButton->Width() / 2, F->FCustomFilterButton->Height() / 2));
      Custom = QStringLiteral("%1,%2").arg(P.X).arg(P.Y);
    }
    TColumnEh* Name = Grid->Columns()->Columns(0);
    const TRect B = Grid->CalcTitleFilterButtonRect(Name, Grid->CellRect(Grid->DataColToGridCol(0), 0, false));
    const TPoint BS = Grid->ClientToScreen(TPoint((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
    const TPoint Origin = ClientOrigin();
    const String Button = QStringLiteral("%1,%2").arg(BS.X - Origin.X).arg(BS.Y - Origin.Y);
    return QStringLiteral("FILTER: rows=%1 | dd=%2 | dlg=%3 | cond=%4 | name=%5 | custom=%6 | focus=%7 | fbtn=%8")
      .arg(Parts->Active() ? Parts->RecordCount() : -1)
      .arg(F->Visible() ? 1 : 0)
      .arg(D && D->Visible() ? 1 : 0)
      .arg(QString(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr()).replace(QLatin1Char(' '), QLatin1Char('_')))
      .arg(CellCentre(0, Grid->TopDataOffset()), Custom, FocusName(), Button);
  }
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterTestClasses();
    RegisterGridToolsEhClasses();
  });
}
