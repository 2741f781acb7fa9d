// lookup_combo_sample.cpp: a document's warehouse picked in a lookup combo
// box over two tables of the test server, for the desktop tests under a real
// window manager. The form's title tells the driver what it cannot see:
//   "LKP: key=<the box's key> stored=<the document's field> text=<the box's text> | focus=<name> | list=<shown|hidden>
//    | listkey=<the open list's key> | closed=<accepted closes>/<closes> | box=<x,y,w,h>
//    | combo=<x,y> | rows=<x,y;x,y;x,y> | blank=<x,y>"
// (points in the form's client area; the rows are the centres of the list's
// first three data rows while it is open).
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/StdCtrls.h"
#include "tests/desktop/DesktopSample.h"
#include "tests/support/TestDatabase.h"

namespace {

// Rebuilds both tables from nothing, so each start works on the same rows whatever an earlier run
// stored. It uses a session of its own and has to finish before the form's queries open.
void MakeSampleTables()
{
  testsupport::OdbcSession S;
  S.Exec("drop table if exists lk_doc");
  S.Exec("drop table if exists lk_warehouse");
  S.Exec("create table lk_warehouse (id int4 primary key, s_caption varchar(60) not null, s_city varchar(40))");
  // The captions include near twins ('Abcde' and 'Abd' part at the third letter), pairs that
  // differ in the case of their first letter, and ones starting with %, _ or [, which can mean
  // something special in a search pattern.
  S.Exec("insert into lk_warehouse values (1, 'Abcde', 'Тверь'), (2, 'Abd', 'Тверь'),"
         " (3, 'Склад готовой продукции', 'Москва'), (4, 'склад сырья', 'Клин'), (5, '%скидка', 'Москва'),"
         " (6, '_резерв', 'Москва'), (7, 'Ёмкости', 'Тула'), (8, '[Склад]', 'Тула'), (9, 'Цех 1', 'Тула')");
  S.Exec("create table lk_doc (id int4 primary key, id_warehouse int4)");
  // The only document starts at warehouse 3, so the first report has stored=3.
  S.Exec("insert into lk_doc values (1, 3)");
}

// The combo box, counting the closes of its list.
class TSampleCombo : public TDBLookupComboboxEh {
public:
  using TDBLookupComboboxEh::TDBLookupComboboxEh;
  // Counts a close only when the list was visible before the inherited call and is hidden after
  // it; a call on a closed list changes nothing. One accepted close followed by one cancelled
  // close reports closed=1/2.
  void CloseUp(bool Accept) override
  {
    // Read before the inherited call, which can hide the list.
    const bool Open = ListVisible();
    TDBLookupComboboxEh::CloseUp(Accept);
    if (Open && !ListVisible()) {
      ++Closes;
      Accepted += Accept ? 1 : 0;
    }
  }
  Integer Closes = 0;
  Integer Accepted = 0;
};

class TSampleForm : public TDesktopSampleForm {
public:
  explicit TSampleForm(TComponent* AOwner) : TDesktopSampleForm(AOwner)
  {
    SetBounds(200, 150, 460, 360);
    MakeSampleTables();
    Db = std::make_unique<TADOConnection>(nullptr);
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db->Open();
    Warehouses = new TADOQuery(this);
    Warehouses->SetConnection(Db.get());
    Warehouses->SQL()->SetText(QStringLiteral("select id, s_caption, s_city from lk_warehouse order by id"));
    WarehouseSource = new TDataSource(this);
    WarehouseSource->SetDataSet(Warehouses);
    Docs = new TADOQuery(this);
    Docs->SetConnection(Db.get());
    Docs->SQL()->SetText(QStringLiteral("select id, id_warehouse from lk_doc order by id"));
    DocSource = new TDataSource(this);
    DocSource->SetDataSet(Docs);
    Warehouses->Open();
    Docs->Open();

    Combo = new TSampleCombo(this);
    Combo->SetName(QStringLiteral("Combo"));
    Combo->SetParent(this);
    Combo->SetBounds(8, 8, 220, 24);
    Combo->SetListSource(WarehouseSource);
    Combo->SetKeyField(QStringLiteral("id"));
    Combo->SetListField(QStringLiteral("s_caption;s_city"));
    Combo->SetDataSource(DocSource);
    Combo->SetDataField(QStringLiteral("id_warehouse"));
    Combo->DropDownBox()->SetShowTitles(true);
    Combo->DropDownBox()->SetSizable(true);
    // Fewer than the nine warehouses, so the list can't show them all at once, yet enough for the
    // three rows that Report() measures.
    Combo->DropDownBox()->SetRows(5);
    Edit = Combo;

    Other = new TEdit(this);
    Other->SetName(QStringLiteral("Edit2"));
    Other->SetParent(this);
    Other->SetBounds(8, 320, 200, 24);
  }

  // The data goes before the connection it reads through.
  ~TSampleForm() override
  {
    // Users go before what they use: the combo, then each source before its query. Left to the
    // form as owner, they would be freed in the base destructor, after the member Db is already
    // gone.
    delete Combo;
    delete DocSource;
    delete Docs;
    delete WarehouseSource;
    delete Warehouses;
  }

  String Report() override
  {
    const TPoint Origin = ClientOrigin();
    // Goes through screen coordinates because the controls don't share a parent. With the combo's
    // client area starting at 8,8, its point 60,12 becomes "68,20".
    const auto Local = [&Origin](TControl* C, TPoint P) {
      const TPoint S = C->ClientToScreen(P);
      return QStringLiteral("%1,%2").arg(S.X - Origin.X).arg(S.Y - Origin.Y);
    };
    TPopupDataGridBoxEh* Box = Combo->DataList();
    // Box is tested before it is used. While this is false, rows stays empty and box and listkey
    // read "none".
    const bool Open = Combo->ListVisible() && Box && Box->Visible();
    QStringList Rows;
    String BoxText = QStringLiteral("none");
    String ListKey = QStringLiteral("none");
    if (Open) {
      TPopupInnerDataGridEh* Grid = Box->InnerDataGrid();
      for (Integer I = 0; I < 3; ++I) {
        // TopDataOffset() skips the title row switched on in the constructor, so I = 0 is the
        // first data row.
        const TRect R = Grid->CellRect(0, Grid->TopDataOffset() + I, false);
        Rows << Local(Grid, TPoint(R.Left + 20, (R.Top + R.Bottom) / 2));
      }
      BoxText = QStringLiteral("%1,%2,%3,%4").arg(Box->Left()).arg(Box->Top()).arg(Box->Width()).arg(Box->Height());
      ListKey = VarToStr(Box->KeyValue());
    }
    // Each arg() value fills the lowest-numbered marker left, wherever it stands in the text. The
    // first call therefore fills %1 to %5, the next two %6 and %7, and the last %8 to %12, which
    // makes the stored key the final argument although it is printed second.
    return QStringLiteral("LKP: key=%1 stored=%12 text=%2 | focus=%3 | list=%4 | listkey=%5 | closed=%6/%7 | box=%8"
                          " | combo=%9 | rows=%10 | blank=%11")
      .arg(VarToStr(Combo->KeyValue()), Combo->Text(), FocusName(),
           Open ? QStringLiteral("shown") : QStringLiteral("hidden"), ListKey)
      .arg(Combo->Accepted)
      .arg(Combo->Closes)
      .arg(BoxText, Local(Combo, TPoint(60, Combo->Height() / 2)), Rows.join(QLatin1Char(';')),
           Local(this, TPoint(380, 200)), VarToStr(Docs->FieldByName(QStringLiteral("id_warehouse"))->Value()));
  }

  std::unique_ptr<TADOConnection> Db;
  TADOQuery* Warehouses = nullptr;
  TADOQuery* Docs = nullptr;
  TDataSource* WarehouseSource = nullptr;
  TDataSource* DocSource = nullptr;
  TSampleCombo* Combo = nullptr;
  // The same object as Combo, so the destructor frees it through Combo alone.
  TWinControl* Edit = nullptr;
  TEdit* Other = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
  return RunDesktopSample<TSampleForm>(argc, argv, [] {
    RegisterDBClasses();
    RegisterADOClasses();
    RegisterGridToolsEhClasses();
  });
}
