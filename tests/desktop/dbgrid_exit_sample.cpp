// dbgrid_exit_sample.cpp: a list form's editable TDBGridEh with
// dgCancelOnExit over a table of the test server, and an edit beneath it, for
// the desktop test of the focus leaving the grid under a real window manager.
// The form's title tells the driver what it cannot see from outside:
//   "DBGX: left=<rows in the table, counted by the server> | state=<browse|edit|insert>
//    | qty=<the current record's quantity as the dataset holds it> | focus=<control>
//    | rows=<x,y;x,y> (the centres of the visible data rows' second cells, in the form's client area)"
#include "tests/desktop/DBGridSample.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_exit",
           "create table dg_exit (id serial primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_exit (s_name, n_qty, d_made)"
           " select 'Деталь ' || g, g, date '2026-01-01' + g from generate_series(1, 12) g"},
          "select id, s_name, n_qty, d_made from dg_exit order by id")
  {
    // Editable cells, as an entry form's grid; the list forms' option set
    // already holds dgCancelOnExit.
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgEditing);
    Options.Exclude(dgRowSelect);
    Grid->SetOptions(Options);
    Parts->Open();
  }

  String Report() override
  {
    String State = QStringLiteral("browse");
    if (Parts->State() == dsEdit)
      State = QStringLiteral("edit");
    else if (Parts->State() == dsInsert)
      State = QStringLiteral("insert");
    return QStringLiteral("DBGX: left=%1 | state=%2 | qty=%3 | focus=%4 | rows=%5")
      .arg(ServerRowCount("dg_exit"))
      .arg(State, Parts->Active() ? Parts->FieldByName(QStringLiteral("n_qty"))->AsString() : QString(),
           FocusName(), RowCentres());
  }
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
