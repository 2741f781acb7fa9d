// dbgrid_sample.cpp: a list form read from its description, its TDBGridEh
// over a query of the test server, for the desktop test under a real window
// manager. A double click on a row opens a modal card of the record. The
// form's title tells the driver what it cannot see from outside:
//   "DBG: id=<current id> | dbl=<double clicks> | modal=<shown|none> | focus=<control>
//    | rows=<x,y;x,y> (the centres of the visible data rows' second cells, in the form's client area)
//    | cut=<x,y> (the first row's date cell, too narrow for its text) | cuttext=<its text>
//    | hint=<the tooltip shown, or none>"
#include "tests/desktop/DBGridSample.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(
          AOwner,
          {"drop table if exists dg_part",
           "create table dg_part (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
           "insert into dg_part select g, 'Деталь ' || g, g * 1.5, date '2026-01-01' + g from generate_series(1, 60) g"},
          "select id, s_name, n_qty, d_made from dg_part order by id")
  {
    Items->OnDblClickAction = [this] { ShowCard(); };
    // The date column too narrow for its dates: their tooltips show them.
    TColumnEh* Made = Grid->Columns()->Columns(3);
    Made->SetWidth(44);
    Made->SetToolTips(true);
    Grid->SetShowHint(true);
    Parts->Open();
  }

  void ShowCard()
  {
    TForm Card(this, 0);
    Card.SetCaption(QStringLiteral("Карточка %1").arg(Parts->FieldByName(QStringLiteral("id"))->AsInteger()));
    Card.SetBounds(260, 220, 300, 140);
    Card.SetPosition(poDesigned);
    auto* Ok = new TButton(&Card);
    Ok->SetParent(&Card);
    Ok->SetCaption(QStringLiteral("Закрыть"));
    Ok->SetModalResult(mrOk);
    Ok->SetCancel(true);
    Ok->SetBounds(100, 60, 100, 28);
    FModal = true;
    Card.ShowModal();
    FModal = false;
  }

  String Report() override
  {
    String CutText;
    if (Parts->Active() && Grid->DataLink()->RecordCount() > 0) {
      const Integer Old = Grid->DataLink()->ActiveRecord();
      Grid->DataLink()->SetActiveRecord(0);
      CutText = Parts->FieldByName(QStringLiteral("d_made"))->DisplayText();
      Grid->DataLink()->SetActiveRecord(Old);
    }
    THintWindow* Hint = Application->HintWindow();
    const bool HintShown = Hint && Hint->HandleAllocated() && Hint->Widget()->isVisible();
    return QStringLiteral("DBG: id=%1 | dbl=%2 | modal=%3 | focus=%4 | rows=%5 | cut=%6 | cuttext=%7 | hint=%8")
      .arg(Parts->Active() ? Parts->FieldByName(QStringLiteral("id"))->AsInteger() : -1)
      .arg(Items->DblClicks)
      .arg(FModal ? QStringLiteral("shown") : QStringLiteral("none"), FocusName(), RowCentres(),
           CellCentre(Grid->DataColToGridCol(3), Grid->TopDataOffset()), CutText,
           HintShown ? Hint->Caption() : QStringLiteral("none"));
  }

private:
  bool FModal = false;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
