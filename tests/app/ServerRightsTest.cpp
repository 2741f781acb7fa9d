// ServerRightsTest.cpp: what the server itself lets each group of users
// write, tried as each demo account through the driver on the demo
// enterprise, every statement rolled back.
#include "app/Project1.h"
#include "app/Unit14.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "platform/data/ADODB.h"
#include "platform/data/Odbc.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/BooksTestSupport.h"
#include "tests/app/DocumentsTestSupport.h"

namespace {

using namespace apptest;

enum : unsigned { Clerk = 1, Economist = 2, User = 4, Admin = 8, Nobody = 0, Everyone = 15 };

struct TWrite {
  const char* What;
  const char* Sql;
  unsigned Allowed;
};

// The issue's own list first, then what the rights table gives and keeps
// from each group, then the checks no one passes.
const TWrite Writes[] = {
  {"the books: an item", "update cmn_inventory_items.inventory_items set marka = marka || '' where id = 2", User | Admin},
  // An item's cost price is the postings' alone.
  {"the books: an item's cost", "update cmn_inventory_items.inventory_items set cost_price = 1 where id = 2",
   Nobody},
  {"a route added", "insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) values ('x', 13, 2)",
   User | Admin},
  {"a route deleted", "delete from mnf_proc_tech.proc_tech where id = 99", User | Admin},
  // A record's worker and hours are the form's; what it made and took, and
  // the records themselves, are the shift save's (the server's).
  {"a shift record's worker and hours", "update accounts_dep.smena set w_id = w_id, time = time where id = 2",
   User | Admin},
  {"the shift log changed", "update accounts_dep.smena set kol_vo = kol_vo + 1 where id = 2", Nobody},
  {"the material a record took", "update accounts_dep.smena set f_gds_qty_use = 0 where id = 2", Nobody},
  {"the shift log emptied", "delete from accounts_dep.smena", Nobody},
  {"a shift record", "insert into accounts_dep.smena (data, smena, w_id, time, kol_vo, brak) "
                     "values ('2030-01-10', 1, 5, 8, 2, 1)", Nobody},
  {"an operation's work", "update mnf_proc_tech.tp_operation set done = cnt where app_spec_id = 1", Nobody},
  {"the time sheet", "update accounts_dep.h_tabel set d1 = 8", User | Admin},
  // No form writes the users or the version table (the stamp is the
  // server's): nobody does.
  {"the administrator locked out", "update adm_user.users set b_active = false where s_name = 'sys'", Nobody},
  {"a role", "update adm_role.roles set s_caption = s_caption where id = 1", Admin},
  {"the version lock", "update public.ver set d = d + 1", Nobody},
  {"the stock", "update stk_stocks.stock set count = count + 1000", Nobody},
  {"an issue line's quantity", "update stk_stocks.spec_out set cnt_gds = cnt_gds + 1000", Nobody},
  {"a receipt line posted by hand", "update stk_stocks.spec_in set accept = false where accept", Nobody},
  {"a request line's work", "update mnf_app.app_spec set done = 1000 where id = 1", Nobody},
  {"a line in work deleted", "delete from mnf_app.app_spec where id = 3", Admin},
  {"the purchase lines emptied", "delete from stk_purchase.purchase_spec", Admin},
  {"a request in work deleted", "delete from mnf_app.app_doc where id = 2", Admin},
  {"the request lines truncated", "truncate mnf_app.app_spec cascade", Nobody},
  {"the clean-out", "select public.clean_out()", Admin},
  {"the stock moved for a line", "select stk_stocks.change_line_stock(1, 2, 1000)", Nobody},
  // The documents every group works with.
  {"a request", "insert into mnf_app.app_doc (id_jur_person, id_person) values (1, 1)", Everyone},
  {"a request line", "insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price) "
                     "values (2, 13, 5, 0, 2, 100, 100)", Everyone},
  {"a draft line deleted", "delete from mnf_app.app_spec where id = 2", Everyone},
  {"a receipt order", "insert into stk_stocks.stock_in (id_jur_pers, id_department, date_in) values (1, 4, now())",
   Everyone},
  {"a purchase line", "insert into stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc) values (2, 5, 1)",
   Everyone},
  {"a draft purchase line deleted", "delete from stk_purchase.purchase_spec where id = 4", Everyone},
  {"an issue", "update stk_stocks.spec_out set accept = true where id = 4", Everyone},
  {"a shipment request", "insert into stk_stocks.stock_out (id_app_doc, id_jur_pers) values (1, 1)", Everyone},
  {"a reservation's lock", "select stk_stocks.lock_line_stock(2)", Everyone},
  // Values the forms refuse, refused to everyone.
  {"30 hours", "update accounts_dep.smena set time = 30 where id = 2", Nobody},
  {"two records over a day", "update accounts_dep.smena set w_id = 9, time = 20 where id = 5", Nobody},
  {"a day of 30 in the time sheet", "insert into accounts_dep.h_tabel (w_id, smena, month, year, d1) "
                                    "values (5, 1, 1, 2030, 30)", Nobody},
  {"a negative quantity", "insert into stk_purchase.purchase_spec (id_gds, cnt, id_purchase_doc) values (2, -5, 1)",
   Nobody},
  {"a negative price", "update mnf_app.app_spec set price = -1 where id = 2", Nobody},
  {"a negative consumption", "update cmn_inventory_items.inventory_items set massa = -1 where id = 2", Nobody},
  {"a reserve below zero", "update stk_stocks.stock set reserve = -1 where id = 1", Nobody},
};

class ServerRights : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    testsupport::OdbcSession Db;
    Db.Exec("insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds) values (99, 'y', 13, 2)");
    // Line 3's sheet gets its issuing warehouse: an issue needs one.
    Db.Exec("select stk_stocks.choose_issue_warehouse(4, 5)");
  }
};

TEST_F(ServerRights, EachGroupWritesWhatItsFormsMay)
{
  struct Account {
    const char* Login;
    unsigned Group;
  };
  const Account Accounts[] = {
    {"kladov", Clerk}, {"econom", Economist}, {"tehnolog", User}, {"master", Admin}, {"sys", Admin},
  };
  for (const Account& A : Accounts) {
    TADOConnection Db(nullptr);
    Db.SetLoginPrompt(false);
    Db.SetConnectionString(ConnectionStringFor(ConnectionTargetFromParams({})));
    Db.Open(QString::fromLatin1(A.Login), QString::fromLatin1(A.Login) + QStringLiteral("2025"));
    for (const TWrite& W : Writes) {
      SCOPED_TRACE(std::string(A.Login) + ": " + W.What);
      Db.BeginTrans();
      TADOCommand Command(nullptr);
      // What the server checks at the commit, checked at once.
      Command.SetConnection(&Db);
      Command.SetCommandText(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
      Command.Execute();
      Command.SetCommandText(QString::fromUtf8(W.Sql));
      try {
        Command.Execute();
        EXPECT_TRUE(W.Allowed & A.Group) << "the server let it through";
      } catch (EOleException& E) {
        EXPECT_FALSE(W.Allowed & A.Group) << Std(E.Message());
        EXPECT_TRUE(E.SqlState() == QLatin1String("42501") || E.SqlState() == QLatin1String("23514"))
          << Std(E.SqlState()) << " " << Std(E.Message());
        EXPECT_FALSE(ServerRefusalReason(E).isEmpty()) << "the user is told in the client's words";
      }
      Db.RollbackTrans();
    }
  }
}

// A write the client offers but the server refuses (the login's group
// changed since it signed in): the program's one error box says which
// action was not done and why in the client's words; nothing is written.
TEST_F(ServerRights, RefusedWriteIsToldInTheClientsWords)
{
  StartClient();
  ConnectAs("kladov");
  SignedInUser.Rights.Books = true;   // as the client believed at the sign-in
  const std::string Before = Query("select count(*) from cmn_contractor.jur_person");
  Form14->SetTag(1);
  Form14->Edit1->SetText(QStringLiteral("ООО Ромашка"));
  Form14->Edit2->SetText(QStringLiteral("Ромашка"));
  try {
    Form14->Button5Click(Form14->Button5);
    ADD_FAILURE() << "the server let it through";
  } catch (Exception& E) {
    ShowAppException(Form14->Button5, E);
  }
  EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral(
                          "Действие «Записать» не выполнено, ничего не записано.\n"
                          "Сервер базы данных не разрешил это действие: у вашей учётной записи нет на него прав.")});
  EXPECT_EQ(Query("select count(*) from cmn_contractor.jur_person"), Before);
}

// A check the server makes at the commit (a worker's day over 24 hours)
// stops the whole document action, told in the client's words.
TEST_F(ServerRights, CommitCheckStopsTheWholeAction)
{
  // Two records of a worker's day, as the shift save left them.
  testsupport::OdbcSession().Exec("insert into accounts_dep.smena (data, smena, w_id, time, kol_vo) "
                                  "values ('2030-01-10', 1, 5, 0, 1), ('2030-01-10', 2, 5, 0, 1)");
  StartClient();
  ConnectAs("tehnolog");
  TTestsOwnWrites OwnStatements;
  const TDocumentRun Run =
    RunDocumentAction(DataModule6->ADO_DB, QStringLiteral("Запись смены не сохранена."), [](TDocumentStatements& S) {
      S.Exec("update accounts_dep.smena set time = 20 where data = '2030-01-10' and smena = 1 and w_id = 5", {});
      S.Exec("update accounts_dep.smena set time = 20 where data = '2030-01-10' and smena = 2 and w_id = 5", {});
    });
  EXPECT_FALSE(Run.Written);
  EXPECT_EQ(Std(Run.Shown.Text), "Запись смены не сохранена.\nСервер базы данных не принял это действие: у работника "
                                 "больше 24 часов за день.");
  EXPECT_EQ(Query("select sum(time) from accounts_dep.smena where data = '2030-01-10'"), "0;");
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
}

// The time sheet's day holds 0 to 24 hours: a day driven out either way is
// told as what it is, not only as too many hours.
TEST_F(ServerRights, TimeSheetDayOutOfBoundsIsToldEitherWay)
{
  testsupport::OdbcSession().Exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10) "
                                  "values (5, 1, 1, 2030, 8)");
  StartClient();
  ConnectAs("tehnolog");
  TTestsOwnWrites OwnStatements;
  for (const char* Hours : {"-2", "30"}) {
    SCOPED_TRACE(Hours);
    const TDocumentRun Run =
      RunDocumentAction(DataModule6->ADO_DB, QStringLiteral("Табель не записан."), [Hours](TDocumentStatements& S) {
        S.Exec(QStringLiteral("update accounts_dep.h_tabel set d10 = %1 where w_id = 5 and year = 2030")
                 .arg(QLatin1String(Hours)),
               {});
      });
    EXPECT_FALSE(Run.Written);
    EXPECT_EQ(Std(Run.Shown.Text), "Табель не записан.\nСервер базы данных не принял это действие: в табеле за день "
                                   "стало бы меньше нуля или больше 24 часов.");
  }
  EXPECT_EQ(Query("select d10 from accounts_dep.h_tabel where w_id = 5 and year = 2030"), "8;");
}

}  // namespace
