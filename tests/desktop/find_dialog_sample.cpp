// find_dialog_sample.cpp: a list form's TDBGridEh over a table of the test
// server with the grid tools installed, for the desktop test of the find
// dialog under a real window manager. The form's title tells the driver
// what it cannot see from outside:
//   "FIND: id=<current id> | dlg=<1 while the find dialog shows> | made=<find dialogs made>
//    | text=<the dialog's search text> | name=<x,y> (the centre of the first row's name cell)
//    | rows=<x,y;x,y> (the centres of the visible data rows' second cells, in the form's client area)
//    | focus=<control>"
#include "tests/desktop/DBGridSample.h"

#include "gridlib/tools/DBGridEhFindDlgs.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include <set>

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_find",
           "create table dg_find (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_find select g, case when g in (4, 9) then 'Washer special ' || g else 'Part ' || g end, "
           "g * 1.5, date '2026-01-01' + g from generate_series(1, 12) g"},
          "select id, s_name, n_qty, d_made from dg_find order by id")
  {
    Parts->Open();
  }

  String Report() override
  {
    TDBGridEhFindDlg* D = DBGridEhFindDlg();
    if (D)
      Made.insert(D);
    return QStringLiteral("FIND: id=%1 | dlg=%2 | made=%3 | text=%4 | name=%5 | rows=%6 | focus=%7")
      .arg(Parts->Active() && !Parts->IsEmpty() ? Parts->FieldByName(QStringLiteral("id"))->AsInteger() : -1)
      .arg(D && D->Visible() ? 1 : 0)
      .arg(Made.size())
      .arg(D ? QString(D->cbText->Text()).replace(QLatin1Char(' '), QLatin1Char('_')) : String())
      .arg(CellCentre(0, Grid->TopDataOffset()), RowCentres(), FocusName());
  }

private:
  std::set<TDBGridEhFindDlg*> Made;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterTestClasses();
    RegisterGridToolsEhClasses();
  });
}
