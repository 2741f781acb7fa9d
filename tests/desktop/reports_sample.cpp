// reports_sample.cpp: the report launcher over a few shift records of the
// test server, for the desktop test of its preview and its messages under a
// real window manager. A small status form beside it tells the driver what
// it cannot see from outside:
//   "RPTS: previews=<shown report previews> | query=<1 while the report's
//    query is open> | excel=<the Excel button's caption>
//    | at=b4:x,y;b6:x,y (the screen centres of the launcher's buttons)"
#include "app/Project1.h"
#include "app/Unit6.h"
#include "app/reports/Unit16.h"
#include "app/reports/Unit18.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "report/engine/QRPrev.h"
#include "tests/desktop/DesktopSample.h"
#include "tests/support/TestDatabase.h"

namespace {

class TStatusForm : public TDesktopSampleForm {
public:
  explicit TStatusForm(TComponent* AOwner) : TDesktopSampleForm(AOwner) { SetBounds(20, 20, 300, 80); }

  static String Centre(TControl* C)
  {
    const TPoint P = C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
    return QStringLiteral("%1,%2").arg(P.X).arg(P.Y);
  }

  String Report() override
  {
    Integer Previews = 0;
    for (Integer I = 0; I < Screen->FormCount(); ++I)
      if (dynamic_cast<TQRStandardPreview*>(Screen->Forms(I)) && Screen->Forms(I)->Visible())
        ++Previews;
    return QStringLiteral("RPTS: previews=%1 | query=%2 | excel=%3 | at=b4:%4;b6:%5")
      .arg(Previews)
      .arg(Form16 && Form16->t_Report->Active() ? 1 : 0)
      .arg(String(Form18->Button6->Caption()).replace(QLatin1Char(' '), QLatin1Char('_')), Centre(Form18->Button4),
           Centre(Form18->Button6));
  }
};

void SeedShifts()
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  // A worker holds a department, a position and a role.
  Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values (90, 'Цех', 0, -1, '')");
  Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (90, 'Рабочий', 90)");
  Db.Exec("insert into adm_role.roles(id, s_name, s_caption, b_active) values (90, 'worker90', 'Рабочий', true)");
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
          "values (201, 'Алексеев Иван Петрович', 90, 90, 90)");
  Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, massa) values (301, 'СТ-100', 0, 2)");
  Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (41, 'Резка')");
  Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (51, 'М', 301, 0)");
  Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech) "
          "values (61, 41, 1, 10, 301, 51)");
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time) "
          "select date '2025-01-01' + g, 1, 301, 61, 201, 10, g, 8 from generate_series(0, 30) g");
}

} // namespace

int main(int argc, char** argv)
{
  return RunWithToolkit(argc, argv, [] {
    Application->Initialize();
    SeedShifts();
    RegisterAppClasses();
    Application->CreateForm(DataModule6);
    TStatusForm* Status = nullptr;
    Application->CreateForm(Status);
    Application->CreateForm(Form18);
    Form18->DTPicker1->SetDate(EncodeDate(2025, 1, 1));
    Form18->DTPicker2->SetDate(EncodeDate(2025, 1, 31));
    Status->Show();
    Form18->SetPosition(poDesigned);
    Form18->SetLeft(360);
    Form18->SetTop(120);
    Form18->Show();
    Application->Run();
    return 0;
  });
}
