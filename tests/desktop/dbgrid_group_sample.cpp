// dbgrid_group_sample.cpp: a data grid over sales of the test server held in
// a memory table, with its grouping panel shown and no level yet, for the
// desktop test of grouping by a dragged title and of groups opened and
// closed by clicks and keys. The form's title tells the driver what it
// cannot see from outside:
//   "GRP: levels=<fields of the levels> | rows=<grid data rows> | cur=<current row: kind:key>
//    | open=<keys of the open first-level groups> | titles=<x,y;...> (the title centres)
//    | drop=<x,y> (a point of the grouping panel) | signs=<x,y;...> (the signs of the group rows)
//    | focus=<control>"
// Points are in the form's client area.
#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/StdCtrls.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 560, 400);
    ExecAll({"drop table if exists dg_sale",
             "create table dg_sale (id int4 primary key, s_region varchar(20), n_qty int4)",
             "insert into dg_sale select g, (array['Север','Юг','Запад'])[1 + g % 3], g from generate_series(1, 12) g"});
    Db = OpenTestConnection();
    TADOQuery Q(nullptr);
    Q.SetConnection(Db.get());
    Q.SQL()->SetText(QStringLiteral("select id, s_region, n_qty from dg_sale order by id"));
    Q.Open();
    Table = new TMemTableEh(this);
    Table->LoadFromDataSet(&Q, 0, lmCopy, false);
    Table->First();
    Source = new TDataSource(this);
    Source->SetDataSet(Table);

    Grid = new TDBGridEh(this);
    Grid->SetName(QStringLiteral("DBGridEh1"));
    Grid->SetParent(this);
    Grid->SetBounds(8, 8, 540, 320);
    const char* Fields[] = {"s_region", "n_qty", "id"};
    const char* Titles[] = {"Регион", "Количество", "Код"};
    for (Integer I = 0; I < 3; ++I) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(QString::fromUtf8(Fields[I]));
      C->Title()->SetCaption(QString::fromUtf8(Titles[I]));
      C->SetWidth(140);
    }
    Grid->SetDataSource(Source);
    Grid->DataGrouping()->SetGroupPanelVisible(true);
    Grid->DataGrouping()->SetActive(true);

    Edit = new TEdit(this);
    Edit->SetName(QStringLiteral("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 340, 220, 24);
  }
  ~TSampleForm() override
  {
    Source->SetDataSet(nullptr);
    delete Grid;
  }

  String Point(TPoint InGrid)
  {
    const TPoint Origin = ClientOrigin();
    const TPoint S = Grid->ClientToScreen(InGrid);
    return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
  }
  String Report() override
  {
    QStringList Levels, Open, Titles, Signs;
    TDBGridEhDataGroupsEh* G = Grid->DataGrouping();
    for (Integer I = 0; I < G->ActiveGroupLevelsCount(); ++I)
      Levels << G->ActiveLevel(I)->Column()->FieldName();
    TGridGroupDataTreeEh* Tree = G->GroupDataTree();
    if (Grid->IsGroupingWorks()) {
      for (Integer I = 0; I < Tree->Root()->Count(); ++I)
        if (Tree->Root()->GetDataItem(I)->Expanded())
          Open << VarToStr(Tree->Root()->GetDataItem(I)->KeyValue());
      for (Integer I = 0; I < Tree->FlatVisibleCount(); ++I) {
        TGroupDataTreeNodeEh* N = Tree->FlatVisibleItem(I);
        if (N->NodeType() != dntDataGroupEh)
          continue;
        const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), I + Grid->TopDataOffset());
        Signs << Point(TPoint(R.Left + (N->Level() - 1) * 18 + 9, (R.Top + R.Bottom) / 2));
      }
    }
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(I), 0);
      Titles << (R.Right > R.Left ? Point(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2)) : QStringLiteral("-"));
    }
    String Cur = QStringLiteral("none");
    if (TGroupDataTreeNodeEh* N = Grid->CurGroupDataNode())
      Cur = (N->NodeType() == dntDataGroupEh ? QStringLiteral("group:") : N->NodeType() == dntDataSetRecordEh
                                                                             ? QStringLiteral("record:")
                                                                             : QStringLiteral("footer:")) +
            (N->NodeType() == dntDataSetRecordEh ? QString::number(Table->FieldByName(QStringLiteral("id"))->AsInteger())
                                                 : VarToStr(N->KeyValue()));
    return QStringLiteral("GRP: levels=%1 | rows=%2 | cur=%3 | open=%4 | titles=%5 | drop=%6 | signs=%7 | focus=%8")
      .arg(Levels.join(QLatin1Char(',')))
      .arg(Grid->RowCount() - Grid->TopDataOffset())
      .arg(Cur, Open.join(QLatin1Char(',')), Titles.join(QLatin1Char(';')),
           Point(TPoint(40, std::max(Grid->GroupPanelHeight() / 2, 1))), Signs.join(QLatin1Char(';')), FocusName());
  }

  std::unique_ptr<TADOConnection> Db;
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
  TEdit* Edit = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
