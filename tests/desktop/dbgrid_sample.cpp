// dbgrid_sample.cpp: a list form read from its description, its TDBGridEh
// over a query of the test server, for the desktop test under a real window
// manager. A double click on a row opens a modal card of the record. The
// form's title tells the driver what it cannot see from outside:
//   "DBG: id=<current id> | dbl=<double clicks> | modal=<shown|none> | focus=<control>
//    | rows=<x,y;x,y> (the centres of the visible data rows' second cells, in the form's client area)
//    | cut=<x,y> (the first row's date cell, too narrow for its text) | cuttext=<its text>
//    | hint=<the tooltip shown, or none>"
#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/StdCtrls.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 560, 360);
    ExecAll({"drop table if exists dg_part",
             "create table dg_part (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
             "insert into dg_part select g, 'Деталь ' || g, g * 1.5, date '2026-01-01' + g from generate_series(1, 60) g"});
    Db = OpenTestConnection();
    Items = new TItemsForm(this, 0);
    ReadComponentFromText(QString::fromStdString(ItemsForm("", "select id, s_name, n_qty, d_made from dg_part order by id")),
                          Items);
    Parts = Find<TADOQuery>(Items, "Parts");
    Parts->SetConnection(Db.get());
    Items->Parts = Parts;
    Grid = Find<TDBGridEh>(Items, "DBGridEh1");
    // The grid moves onto this form, as the list forms hold it.
    Grid->SetParent(this);
    Grid->SetBounds(8, 8, 540, 280);
    Items->OnDblClickAction = [this] { ShowCard(); };
    // The date column too narrow for its dates: their tooltips show them.
    TColumnEh* Made = Grid->Columns()->Columns(3);
    Made->SetWidth(44);
    Made->SetToolTips(true);
    Grid->SetShowHint(true);
    Parts->Open();

    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 300, 220, 24);
  }
  ~TSampleForm() override
  {
    delete Grid;
    delete Items;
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
    const TPoint Origin = ClientOrigin();
    QStringList Rows;
    for (Integer Row = Grid->TopDataOffset(); Row < Grid->RowCount(); ++Row) {
      const TRect R = Grid->CalcCellRect(1, Row);
      const TPoint S = Grid->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
      Rows << QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
    }
    const Integer MadeCol = Grid->DataColToGridCol(3);
    const TRect Cut = Grid->CalcCellRect(MadeCol, Grid->TopDataOffset());
    const TPoint CutAt = Grid->ClientToScreen(TPoint((Cut.Left + Cut.Right) / 2, (Cut.Top + Cut.Bottom) / 2));
    String CutText;
    if (Parts->Active() && Grid->DataLink()->RecordCount() > 0) {
      const Integer Old = Grid->DataLink()->ActiveRecord();
      Grid->DataLink()->SetActiveRecord(0);
      CutText = Parts->FieldByName(QStringLiteral("d_made"))->DisplayText();
      Grid->DataLink()->SetActiveRecord(Old);
    }
    THintWindow* Hint = Application->HintWindow();
    const bool HintShown = Hint && Hint->HandleAllocated() && Hint->Widget()->isVisible();
    return QStringLiteral("DBG: id=%1 | dbl=%2 | modal=%3 | focus=%4 | rows=%5 | cut=%6,%7 | cuttext=%8 | hint=%9")
      .arg(Parts->Active() ? Parts->FieldByName(QStringLiteral("id"))->AsInteger() : -1)
      .arg(Items->DblClicks)
      .arg(FModal ? QStringLiteral("shown") : QStringLiteral("none"), FocusName(), Rows.join(QLatin1Char(';')))
      .arg(CutAt.X - Origin.X)
      .arg(CutAt.Y - Origin.Y)
      .arg(CutText, HintShown ? Hint->Caption() : QStringLiteral("none"));
  }

  std::unique_ptr<TADOConnection> Db;
  TItemsForm* Items = nullptr;
  TADOQuery* Parts = nullptr;
  TDBGridEh* Grid = nullptr;
  TEdit* Edit = nullptr;

private:
  bool FModal = false;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
