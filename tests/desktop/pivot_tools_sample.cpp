// pivot_tools_sample.cpp: the pivot field tool box over a query of the test
// server, for the desktop test of dragging between its lists and of the
// value-field dialog under a real window manager. The form's title tells the
// driver what it cannot see from outside:
//   "PIVOT: rows=<row fields> | cols=<column fields> | vals=<field:function index:format,...>
//    | drag=<1 while a drag runs> | dlg=<1 while the value-field dialog shows> | fields=<x,y;...>
//    | rowsat=<x,y;...> | colsat=<x,y;...> | valsat=<x,y;...> | line=<x,y|none> | focus=<control>"
// (points in the form's client area: the centres of the lists' entries, a
// point on the drop line's bar while it shows).
#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/pivot/PivotSample.h"
#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/pivot/EditPivotFieldFormEh.h"
#include "gridlib/pivot/PivotGridToolsEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/StdCtrls.h"

namespace {

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 60, 300, 640);
    axisgrid_test::ExecAll(
        {"drop table if exists pv_desk",
         "create table pv_desk (region varchar(20), city varchar(20), shop varchar(20), yr int4, amount int4)",
         "insert into pv_desk values ('Север', 'Мурманск', 'A', 2024, 10), ('Юг', 'Сочи', 'B', 2025, 7)"});
    Db = axisgrid_test::OpenTestConnection();
    Query = new TADOQuery(this);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(QStringLiteral("select region, city, shop, yr, amount from pv_desk"));
    Query->Open();
    Source = NewSamplePivotSource(this, Query);

    Box = new TPivotGridToolBoxEh(this);
    Box->SetName(QStringLiteral("ToolBox"));
    Box->SetParent(this);
    Box->SetBounds(8, 8, 280, 570);
    Box->PivotDataPanel()->SetHeight(360);
    Box->SetPivotDataSource(Source);

    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 586, 200, 24);
  }

  String Report() override
  {
    QStringList Values;
    for (Integer I = 0; I < Source->ValueFieldDefs()->Count(); ++I) {
      TPivotFieldValueInfoEh* V = Source->ValueFieldDefs()->Items(I);
      Values << QStringLiteral("%1:%2:%3").arg(V->PivotFieldName()).arg(Integer(V->SumFunction())).arg(V->DisplayFormat());
    }
    TfEditPivotField* Dlg = EditPivotFieldFormEh();
    TGridMoveLineEh* Line = GetGridMoveLineEh();
    const TPoint Origin = ClientOrigin();
    const String LineAt = Line->Visible() ? QStringLiteral("%1,%2").arg(Line->Left() + 20 - Origin.X).arg(Line->Top() + 3 - Origin.Y)
                                          : QStringLiteral("none");
    return QStringLiteral("PIVOT: rows=%1 | cols=%2 | vals=%3 | drag=%4 | dlg=%5 | fields=%6 | rowsat=%7 | colsat=%8"
                          " | valsat=%9 | line=%10 | focus=%11")
      .arg(Source->RowFields()->CommaText(), Source->ColumnFields()->CommaText(), Values.join(QLatin1Char(',')))
      .arg(CurrentDragObject() ? 1 : 0)
      .arg(Dlg && Dlg->Visible() ? 1 : 0)
      .arg(Centres(Box->FieldListGrid()), Centres(Box->RowsListGrid()), Centres(Box->ColsListGrid()),
           Centres(Box->ValsListGrid()), LineAt, FocusName());
  }

  TEdit* Edit = nullptr;

private:
  // The centres of a list's entries in the form's client area: "x,y;x,y".
  String Centres(TCustomPivotGridFieldsEh* List)
  {
    QStringList Points;
    const TPoint Origin = ClientOrigin();
    for (Integer I = 0; I < List->EntryCount() && List->TopDataOffset() + I < List->RowCount(); ++I) {
      const TRect R = List->CalcCellRect(0, List->TopDataOffset() + I, true);
      const TPoint S = List->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
      Points << QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
    }
    return Points.join(QLatin1Char(';'));
  }

  std::unique_ptr<TADOConnection> Db;
  TADOQuery* Query = nullptr;
  TPivotDataSourceEh* Source = nullptr;
  TPivotGridToolBoxEh* Box = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterEditPivotFieldFormEhClasses(); });
}
