// search_panel_sample.cpp: a list form's TDBGridEh over a table of the test
// server with its search panel on and filtering while the user types, for
// the desktop test of the panel under a real window manager. The form's
// title tells the driver what it cannot see from outside:
//   "SEARCH: id=<current id> | rows=<records in view> | mode=<1 in search mode>
//    | text=<the panel's search text> | name=<x,y> (the centre of the first row's name cell)
//    | focus=<control>"
#include "tests/desktop/DBGridSample.h"

#include "gridlib/tools/DBGridEhToolCtrls.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_search",
           "create table dg_search (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_search select g, case when g in (4, 9) then 'Washer special ' || g else 'Part ' || g end, "
           "g * 1.5, date '2026-01-01' + g from generate_series(1, 12) g"},
          "select id, s_name, n_qty, d_made from dg_search order by id")
  {
    Grid->SearchPanel()->SetFilterOnTyping(true);
    Grid->SearchPanel()->SetEnabled(true);
    Parts->Open();
  }

  String Report() override
  {
    return QStringLiteral("SEARCH: id=%1 | rows=%2 | mode=%3 | text=%4 | name=%5 | focus=%6")
      .arg(Parts->Active() && !Parts->IsEmpty() ? Parts->FieldByName(QStringLiteral("id"))->AsInteger() : -1)
      .arg(Parts->Active() ? Parts->RecordCount() : -1)
      .arg(Grid->SearchEditorMode() ? 1 : 0)
      .arg(QString(Grid->SearchPanel()->SearchingText()).replace(QLatin1Char(' '), QLatin1Char('_')))
      .arg(CellCentre(1, Grid->TopDataOffset()), FocusName());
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
