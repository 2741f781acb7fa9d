// dbgrid_delete_sample.cpp: a list form's TDBGridEh in multi-select row mode
// over a table of the test server, for the desktop test of deleting records
// with Ctrl+Delete under a real window manager. The form's title tells the
// driver what it cannot see from outside:
//   "DBGD: left=<rows left in the table> | id=<current id> | sel=<selected rows>
//    | rows=<x,y;x,y> (the centres of the visible data rows' second cells, in the form's client area)
//    | focus=<control>"
#include "tests/desktop/DBGridSample.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_del",
           "create table dg_del (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_del select g, 'Деталь ' || g, g * 1.5, date '2026-01-01' + g from generate_series(1, 12) g"},
          "select id, s_name, n_qty, d_made from dg_del order by id")
  {
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgMultiSelect);
    Grid->SetOptions(Options);
    Parts->Open();
  }

  String Report() override
  {
    return QStringLiteral("DBGD: left=%1 | id=%2 | sel=%3 | rows=%4 | focus=%5")
      .arg(ServerRowCount("dg_del"))
      .arg(Parts->Active() && !Parts->IsEmpty() ? Parts->FieldByName(QStringLiteral("id"))->AsInteger() : -1)
      .arg(Grid->SelectedRows()->Count())
      .arg(RowCentres(), FocusName());
  }

};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
