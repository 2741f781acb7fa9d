// typed_values_sample.cpp: a document's date box and a grid over one record
// of the test server, for the desktop test of values typed and pasted as
// people do. The form's title tells the driver what it cannot see:
//   "TVAL: stored=<the server's d_made/n_qty of the record>
//    | dbox=<x,y> | save=<x,y> | edit=<x,y> | qty=<x,y> (points in the form's client area)
//    | focus=<control>"
#include "tests/desktop/DBGridSample.h"

#include "gridlib/editors/DBCtrlsEh.h"

using namespace dbgrid_test;

namespace {

class TSampleForm : public TDBGridSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner)
    : TDBGridSampleForm(AOwner,
                        {"drop table if exists tv_doc",
                         "create table tv_doc (id int4 primary key, s_name varchar(40), n_qty numeric(12,3),"
                         " d_made date)",
                         "insert into tv_doc values (1, 'Приход 1', 7, '2026-03-10')"},
                        "select id, s_name, n_qty, d_made from tv_doc order by id")
  {
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect} + TDBGridOptions{dgEditing});
    Grid->SetBounds(8, 8, 540, 200);
    DateBox = new TDBDateTimeEditEh(this);
    DateBox->SetName(QStringLiteral("DateBox"));
    DateBox->SetParent(this);
    DateBox->SetBounds(240, 300, 150, 24);
    DateBox->SetDataSource(dynamic_cast<TDataSource*>(Items->FindComponent(QStringLiteral("PartsSource"))));
    DateBox->SetDataField(QStringLiteral("d_made"));
    Save = new TButton(this);
    Save->SetName(QStringLiteral("SaveButton"));
    Save->SetParent(this);
    Save->SetCaption(QStringLiteral("Записать"));
    Save->SetBounds(400, 300, 120, 24);
    Save->OnClick = [this](TObject*) {
      if (Parts->State() != dsBrowse)
        Parts->Post();
    };
    Parts->Open();
  }

  // Read from the server, not from the dataset.
  String Stored()
  {
    TADOQuery Q(nullptr);
    Q.SetConnection(Db.get());
    Q.SQL()->SetText(QStringLiteral(
      "select coalesce(d_made::text, 'null') || '/' || coalesce(n_qty::text, 'null') from tv_doc where id = 1"));
    Q.Open();
    return Q.Fields()->Fields(0)->AsString();
  }
  String Centre(TControl* C)
  {
    const TPoint Origin = ClientOrigin();
    const TPoint S = C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
    return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
  }

  String Report() override
  {
    return QStringLiteral("TVAL: stored=%1 | dbox=%2 | save=%3 | edit=%4 | qty=%5 | focus=%6")
      .arg(Stored(), Centre(DateBox), Centre(Save), Centre(Edit),
           CellCentre(Grid->IndicatorOffset() + 1, Grid->TopDataOffset()), FocusName());
  }

  TDBDateTimeEditEh* DateBox = nullptr;
  TButton* Save = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterTestClasses();
    RegisterDBCtrlsEhDateTimeEditClasses();
  });
}
