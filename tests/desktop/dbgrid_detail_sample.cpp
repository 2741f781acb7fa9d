// dbgrid_detail_sample.cpp: a data grid over groups of the test server whose
// rows open a detail panel holding a second grid over the group's parts,
// for the desktop test of the panel under a real window manager. The form's
// title tells the driver what it cannot see from outside:
//   "DBP: cur=<the current group> | open=<1 when the panel shows> | part=<the inner grid's
//    current part> | focus=<control> | signs=<x,y;x,y> (the sign centres of the visible rows,
//    in the form's client area)"
#include "tests/desktop/DesktopSample.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "platform/gui/StdCtrls.h"

using namespace dbgrid_test;

namespace {

QString S(const char* Text) { return QString::fromUtf8(Text); }

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 560, 420);
    ExecAll({"drop table if exists dd_part", "drop table if exists dd_group",
             "create table dd_group (id int4 primary key, s_name varchar(40) not null)",
             "create table dd_part (id int4 primary key, group_id int4 not null references dd_group(id),"
             " s_name varchar(40))",
             "insert into dd_group select g, 'Группа ' || g from generate_series(1, 12) g",
             "insert into dd_part select g * 10 + k, g, 'Деталь ' || g || '.' || k"
             " from generate_series(1, 12) g, generate_series(1, 3) k"});
    Db = OpenTestConnection();
    Groups = new TADOQuery(this);
    Groups->SetConnection(Db.get());
    Groups->SQL()->SetText(S("select id, s_name from dd_group order by id"));
    Parts = new TADOQuery(this);
    Parts->SetConnection(Db.get());
    Parts->SQL()->SetText(S("select id, s_name from dd_part where group_id = :gid order by id"));
    auto* GroupsSource = new TDataSource(this);
    GroupsSource->SetDataSet(Groups);
    auto* PartsSource = new TDataSource(this);
    PartsSource->SetDataSet(Parts);
    Groups->AfterScroll = [this](TDataSet*) { RequeryParts(); };

    Grid = new TDBGridEh(this);
    Grid->SetName(S("DBGridEh1"));
    Grid->SetParent(this);
    Grid->SetBounds(8, 8, 540, 320);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
    for (const char* F : {"id", "s_name"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(F[0] == 'i' ? 70 : 200);
    }
    Grid->SetDataSource(GroupsSource);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetHeight(110);
    Inner = new TDBGridEh(this);
    Inner->SetName(S("InnerGrid"));
    Inner->SetParent(Grid->RowDetailData());
    Inner->SetAlign(alClient);
    Inner->SetOptions(Inner->Options() - TDBGridOptions{dgEditing});
    Inner->SetDataSource(PartsSource);

    Edit = new TEdit(this);
    Edit->SetName(S("Edit1"));
    Edit->SetParent(this);
    Edit->SetBounds(8, 340, 220, 24);
    Groups->Open();
    RequeryParts();
  }

  void RequeryParts()
  {
    Parts->Close();
    Parts->Parameters()->ParamByName(S("gid"))->SetValue(Groups->FieldByName(S("id"))->AsInteger());
    Parts->Open();
  }

  String Report() override
  {
    QStringList Signs;
    const TPoint Origin = ClientOrigin();
    for (Integer Row = Grid->TopDataOffset(); Row < Grid->RowCount(); ++Row) {
      const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(0), Row);
      const TPoint P = Grid->ClientToScreen(TPoint(R.Left + 9, R.Top + Grid->StdDefaultRowHeight() / 2));
      Signs << QStringLiteral("%1,%2").arg(P.X - Origin.X).arg(P.Y - Origin.Y);
    }
    return QStringLiteral("DBP: cur=%1 | open=%2 | part=%3 | focus=%4 | signs=%5")
      .arg(Groups->Active() ? Groups->FieldByName(S("id"))->AsInteger() : 0)
      .arg(Grid->RowDetailPanel()->Visible() && Grid->RowDetailData()->Visible() ? 1 : 0)
      .arg(Parts->Active() && !Parts->IsEmpty() ? Parts->FieldByName(S("id"))->AsInteger() : 0)
      .arg(FocusName(), Signs.join(QLatin1Char(';')));
  }

  std::unique_ptr<TADOConnection> Db;
  TADOQuery* Groups = nullptr;
  TADOQuery* Parts = nullptr;
  TDBGridEh* Grid = nullptr;
  TDBGridEh* Inner = nullptr;
  TEdit* Edit = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] { RegisterTestClasses(); });
}
