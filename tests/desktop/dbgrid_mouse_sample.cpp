// dbgrid_mouse_sample.cpp: a data grid over a query of the test server whose
// titles act as buttons, sorting through the form's handler, for the desktop
// test of what the mouse does to titles under a real window manager. The
// form's title tells the driver what it cannot see from outside:
//   "DBG: ids=<ids of the first rows, in order> | sorts=<sortings run> | sort=<the last sort text>
//    | cols=<fields of the columns, in order> | titles=<x,y;x,y> (the title centres, in the form's
//    client area) | clicks=<title clicks> | focus=<control>"
#include "tests/desktop/DBGridSample.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(AOwner,
                        {"drop table if exists dm_part",
                         "create table dm_part (id int4 primary key, s_kind varchar(10), n_qty int4, s_name varchar(40))",
                         "insert into dm_part values (1, 'B', 5, 'Шайба'), (2, 'A', 7, 'Болт'), (3, 'B', 2, 'Гайка'),"
                         " (4, 'A', 1, 'Винт'), (5, 'C', 7, 'Шпилька')"},
                        "select id, s_kind as s_name, n_qty, s_name as group_name, "
                        "current_date as d_made from dm_part order by id")
  {
    // Every column shown, its title a button that sorts; Ctrl adds columns.
    Grid->Columns()->Columns(2)->SetVisible(true);
    Grid->ColumnDefValues()->Title()->SetTitleButton(true);
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
    Grid->OnSortMarkingChanged = [this](TObject*) {
      LastSort = SortOfMarkers(Grid);
      ++Sorts;
      Parts->SetSort(LastSort);
    };
    Parts->Open();
  }

  String Report() override
  {
    QStringList Titles, Cols, Ids;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      Cols << Grid->Columns()->Columns(I)->FieldName();
      Titles << CellCentre(Grid->DataColToGridCol(I), 0);
    }
    if (Parts->Active()) {
      const Integer Old = Grid->DataLink()->ActiveRecord();
      for (Integer R = 0; R < Grid->DataLink()->RecordCount(); ++R) {
        Grid->DataLink()->SetActiveRecord(R);
        Ids << QString::number(Parts->FieldByName(QStringLiteral("id"))->AsInteger());
      }
      Grid->DataLink()->SetActiveRecord(Old);
    }
    return QStringLiteral("DBG: ids=%1 | sorts=%2 | sort=%3 | cols=%4 | titles=%5 | clicks=%6 | focus=%7")
      .arg(Ids.join(QLatin1Char(',')))
      .arg(Sorts)
      .arg(QString(LastSort).replace(QLatin1Char(' '), QLatin1Char('_')), Cols.join(QLatin1Char(',')),
           Titles.join(QLatin1Char(';')))
      .arg(Items->TitleClicks.size())
      .arg(FocusName());
  }

  String LastSort;
  Integer Sorts = 0;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
