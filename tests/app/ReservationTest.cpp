// ReservationTest.cpp: the reservation of production request lines against
// a small fixture with known stock in two warehouses, checked row by row on
// the server: enough stock, material short (blanks or a purchase), paint
// short beside a material purchase, stock another line holds; a server that
// refuses a statement half way; two clients after the last stock at once.
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit6.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit55.h"
#include "app/documents/Unit59.h"
#include "platform/data/ADODB.h"

#include <QThread>

#include <atomic>
#include <thread>

namespace {

using namespace apptest;

// Runs reservations against a real database and compares what they leave behind. Tests seed
// request lines through a separate OdbcSession, then Reserve drives the form's own double-click
// handler, or, for the race, threads call ReserveOnServer directly. The static helpers read each
// affected table back as text, fields joined by commas and each row closed by a semicolon, so an
// empty string means no rows. Boxes collects the messages shown and is shared state: a test that
// reserves in a loop has to clear it before each pass. Expected strings depend on the seeded
// stock, so the two must change together.
class Reservation : public DocumentsTest {
protected:
  // A double click on the line in production's list.
  void Reserve(int Line)
  {
    // The list is closed, unfiltered and reopened so that it holds rows just inserted over another
    // connection and no leftover filter hides the line. The ASSERT leaves only this helper, not
    // the calling test, so a line that is not found still lets the test's later checks run.
    TADOQuery* Lines = Form55->app_spec;
    Lines->Close();
    Lines->SetFilteredValue(false);
    Lines->Open();
    ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), Line, {})) << Line;
    Form55->DBGridEh1DblClick(nullptr);
    Lines->Close();
  }
  static std::string Stock() { return Query("select id_stock, id_ii, count::float8, reserve::float8 from stk_stocks.stock order by id"); }
  static std::string Issues()
  {
    // The casts fix the text form: float8 drops trailing zeros of a numeric, so 1.75 reads as 1.75
    // at whatever scale it is stored, and accept::int gives 0 or 1.
    return Query("select id_gds, id_stock_out, cnt_gds::float8, price::float8, accept::int, id_app_doc, id_app_spec "
                 "from stk_stocks.spec_out order by id");
  }
  static std::string Purchases()
  {
    // Ordering by goods first keeps the expected text independent of which shortage was written
    // first. The inner join means a purchase document without lines does not show up here.
    return Query("select pd.id_person, pd.d_in, pd.id_app_doc, pd.id_app_spec, ps.id_gds, ps.cnt::float8 "
                 "from stk_purchase.purchase_doc pd join stk_purchase.purchase_spec ps on ps.id_purchase_doc = pd.id "
                 "order by ps.id_gds, ps.id");
  }
  static std::string ChildRequests()
  {
    // A nonzero id_app_doc marks a request raised for another request; the fixture's own requests
    // carry 0 and stay out of the result.
    return Query("select ad.id_jur_person, ad.id_person, ad.d_mnf, ad.d_out, ad.id_app_doc, ad.id_app_spec, "
                 "s.id_ii, s.cnt::float8, s.id_ral, s.id_gds, s.price::float8, s.cost_price::float8 "
                 "from mnf_app.app_doc ad join mnf_app.app_spec s on s.id_app_doc = ad.id where ad.id_app_doc <> 0 "
                 "order by s.id");
  }
  static std::string LineState(int Line)
  {
    return Query("select accept::int, state from mnf_app.app_spec where id = " + std::to_string(Line));
  }
};

// Fields are warehouse, item, count, reserve. Free stock is count less reserve: item 101 has 25 in
// warehouse 21 and 10 in 22, item 102 has 4 and 0, item 103 has 5.
const char* const SeededStock = "21,101,30,5;22,101,10,0;21,102,4,0;22,102,1,1;21,103,5,0;";

// Each case: the lines there are, the one reserved (or reserved first,
// then the last), and every table the reservation writes, row by row.
TEST_F(Reservation, CasesCheckedRowByRow)
{
  struct Case {
    const char* Name;
    std::function<void(testsupport::OdbcSession&)> Lines;
    // Lines are double-clicked in this order and a number may repeat. It must not be empty,
    // because LastLine is checked against its last element.
    std::vector<int> Reserved;
    const char* Stock;
    const char* Issues;
    const char* Purchases;
    const char* Children;
    const char* LastLine;
    std::vector<const char*> Messages;
  };
  // Product 110 takes 2 of item 101 and 0.1 of paint 102 per piece. So 10 pieces need 20 and 1,
  // both free in warehouse 21, whose reserves go from 5 to 25 and from 0 to 1. 15 pieces need 30:
  // 25 come from warehouse 21 and the other 5 from 22. 20 pieces need 40 against 35 free, so
  // nothing is reserved and 5 are put on a purchase.
  const Case Cases[] = {
    {"enough in the fuller warehouse",
     [](auto& Db) { AddLine(Db, 1, 1, 110, "10", 102); }, {1},
     "21,101,30,25;22,101,10,0;21,102,4,1;22,102,1,1;21,103,5,0;",
     "101,21,20,10,0,1,1;102,21,1,50,0,1,1;", "", "", "1,1;", {}},
    {"enough only in both warehouses together",
     [](auto& Db) { AddLine(Db, 1, 1, 110, "15", 0); }, {1},
     "21,101,30,30;22,101,10,5;21,102,4,0;22,102,1,1;21,103,5,0;",
     "101,21,25,10,0,1,1;101,22,5,10,0,1,1;", "", "", "1,1;", {}},
    {"stock exactly the need",
     [](auto& Db) { AddLine(Db, 1, 1, 110, "17.5", 102); }, {1},
     "21,101,30,30;22,101,10,10;21,102,4,1.75;22,102,1,1;21,103,5,0;",
     "101,21,25,10,0,1,1;101,22,10,10,0,1,1;102,21,1.75,50,0,1,1;", "", "", "1,1;", {}},
    {"paint one unit short",
     [](auto& Db) { AddLine(Db, 1, 1, 112, "5", 102); }, {1}, SeededStock, "",
     "1,2025-04-01,1,1,102,1;", "", "0,0;", {"Создана заявка на закупку краски"}},
    {"bought material short",
     [](auto& Db) { AddLine(Db, 1, 1, 110, "20", 102); }, {1}, SeededStock, "",
     "1,2025-04-01,1,1,101,5;", "", "0,0;", {"Создана заявка на закупку МТР"}},
    {"blank and paint short",
     [](auto& Db) { AddLine(Db, 1, 1, 111, "10", 102); }, {1}, SeededStock, "",
     "1,2025-04-01,1,1,102,1;", "1,1,2025-04-01,2025-04-10,1,1,103,5,0,101,0,7;", "0,0;",
     {"Создана заявка на производство заготовок", "Создана заявка на закупку краски"}},
    {"paint short, the material already on a purchase request",
     [](auto& Db) {
       AddLine(Db, 1, 1, 112, "20", 102);
       Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, d_in, id_app_doc, id_app_spec) "
               "values (50, 1, '2025-03-01', 1, 1)");
       Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc) values (50, 101, 5, 50)");
     },
     {1}, SeededStock, "", "1,2025-03-01,1,1,101,5;1,2025-04-01,1,1,102,16;", "", "0,0;",
     {"Заявка на закупку МТР уже создана", "Создана заявка на закупку краски"}},
    {"a second run finds the documents of the first",
     [](auto& Db) { AddLine(Db, 1, 1, 111, "10", 102); }, {1, 1}, SeededStock, "",
     "1,2025-04-01,1,1,102,1;", "1,1,2025-04-01,2025-04-10,1,1,103,5,0,101,0,7;", "0,0;",
     {"Создана заявка на производство заготовок", "Создана заявка на закупку краски",
      "Заявка на производство заготовок уже создана", "Заявка на закупку краски уже создана"}},
    {"stock another line holds is not reserved twice",
     [](auto& Db) {
       AddLine(Db, 1, 1, 110, "15", 0);
       AddLine(Db, 2, 2, 110, "5", 0);
     },
     {1, 2}, "21,101,30,30;22,101,10,5;21,102,4,0;22,102,1,1;21,103,5,0;",
     "101,21,25,10,0,1,1;101,22,5,10,0,1,1;", "1,2025-04-02,2,2,101,5;", "", "0,0;",
     {"Создана заявка на закупку МТР"}},
    {"a reserved line stays as it is",
     [](auto& Db) {
       AddLine(Db, 1, 1, 110, "1", 0);
       Db.Exec("update mnf_app.app_spec set accept = true, state = 1 where id = 1");
     },
     {1}, SeededStock, "", "", "", "1,1;", {"Позиция уже в работе!"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    {
      testsupport::OdbcSession Db;
      // Each case starts from the same tables. Only child requests are deleted from app_doc,
      // because the cases' lines still belong to the fixture's parent requests.
      Db.Exec("delete from stk_stocks.spec_out; delete from stk_purchase.purchase_doc; "
              "delete from mnf_app.app_spec; delete from mnf_app.app_doc where id_app_doc <> 0");
      // These values must match SeededStock, which the cases that reserve nothing expect to read
      // back.
      Db.Exec("update stk_stocks.stock s set count = v.c, reserve = v.r from (values (1, 30, 5), (2, 10, 0), "
              "(3, 4, 0), (4, 1, 1), (5, 5, 0)) v(id, c, r) where s.id = v.id");
      C.Lines(Db);
    }
    Boxes.clear();
    for (int Line : C.Reserved)
      Reserve(Line);
    EXPECT_EQ(Stock(), C.Stock);
    EXPECT_EQ(Issues(), C.Issues);
    EXPECT_EQ(Purchases(), C.Purchases);
    EXPECT_EQ(ChildRequests(), C.Children);
    EXPECT_EQ(LineState(C.Reserved.back()), C.LastLine);
    std::vector<std::string> Shown;
    for (const String& T : BoxTexts())
      Shown.push_back(Std(T));
    // Copying into strings makes the comparison go by content; the Messages elements are bare
    // pointers.
    EXPECT_EQ(Shown, std::vector<std::string>(C.Messages.begin(), C.Messages.end()));
  }
}

// The server refuses the paint's issue line, the third statement that
// writes: the material's issue line and reserve before it are not kept, and
// the user sees one message.
TEST_F(Reservation, RefusedStatementLeavesNothingWritten)
{
  testsupport::OdbcSession Db;
  AddLine(Db, 1, 1, 110, "10", 102);
  // Only paint is refused, so the material's insert succeeds first and there is something to roll
  // back.
  Db.Exec("create function public.refuse_paint_issue() returns trigger language plpgsql as $$ begin "
          "if new.id_gds = 102 then raise exception 'Склад краски закрыт на инвентаризацию'; end if; "
          "return new; end $$");
  Db.Exec("create trigger refuse_paint_issue before insert on stk_stocks.spec_out "
          "for each row execute function public.refuse_paint_issue()");
  Reserve(1);
  EXPECT_EQ(Stock(), SeededStock);
  EXPECT_EQ(Issues(), "");
  EXPECT_EQ(LineState(1), "0,0;");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Резерв не выполнен, ничего не записано.\n"));
  EXPECT_NE(Std(Boxes[0].Text).find("Склад краски закрыт на инвентаризацию"), std::string::npos);
  // A transaction left open after the error would make PostgreSQL reject the statements of the
  // next reservation.
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  // The next action runs on a clean connection.
  Db.Exec("drop trigger refuse_paint_issue on stk_stocks.spec_out");
  Reserve(1);
  EXPECT_EQ(LineState(1), "1,1;");
}

// The server drops the client's link while the user double-clicks a line:
// one message in the client's words, nothing half-done, and the next
// double click connects again and reserves.
TEST_F(Reservation, ServerGoneTellsOnceAndTheNextTryWorks)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 1, 1, 110, "10", 0);
  }
  // The list is opened and positioned here instead of through Reserve, which would reopen it over
  // the dead link and fail before the double click is reached.
  TADOQuery* Lines = Form55->app_spec;
  Lines->SetFilteredValue(false);
  Lines->Open();
  ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 1, {}));
  // The process id has to be asked over the client's own connection, while it is still alive.
  const Variant Backend = ExecuteScalar(QStringLiteral("select pg_backend_pid()"));
  {
    testsupport::OdbcSession Admin;
    const std::string Pid = std::to_string(Backend.AsInteger());
    Admin.Exec("select pg_terminate_backend(" + Pid + ")");
    // pg_terminate_backend only signals the process, so the loop waits until it has left
    // pg_stat_activity, at most 100 times 50 ms, about 5 seconds.
    for (int I = 0; I < 100 && Admin.Scalar("select count(*) from pg_stat_activity where pid = " + Pid) != "0"; ++I)
      QThread::msleep(50);
  }
  Form55->DBGridEh1DblClick(nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Резерв не выполнен, ничего не записано.\nНет связи с сервером"))
    << Std(Boxes[0].Text);
  EXPECT_EQ(Issues(), "");
  EXPECT_EQ(LineState(1), "0,0;");
  Reserve(1);
  EXPECT_EQ(LineState(1), "1,1;");
  // Boxes was not cleared, so a count still at 1 shows that the successful retry displayed
  // nothing.
  EXPECT_EQ(Boxes.size(), 1u);
}

// Two clients reserve the last stock of the sheet for two lines at the same
// moment: one gets it, the other is told and writes nothing; the reserve
// never passes the count.
TEST_F(Reservation, TwoClientsAfterTheLastStock)
{
  // Thread timing differs from run to run, so several rounds give the race more chances to
  // interleave differently.
  for (int Round = 0; Round < 4; ++Round) {
    SCOPED_TRACE(Round);
    {
      testsupport::OdbcSession Db;
      Db.Exec("delete from stk_stocks.spec_out; delete from stk_purchase.purchase_doc; delete from mnf_app.app_spec");
      // With warehouse 22 empty, 10 sheets are left, and each line of 5 pieces needs all 10.
      Db.Exec("update stk_stocks.stock set count = 10, reserve = 0 where id = 1");
      Db.Exec("update stk_stocks.stock set count = 0, reserve = 0 where id = 2");
      AddLine(Db, 1, 1, 110, "5", 0);
      AddLine(Db, 2, 2, 110, "5", 0);
    }
    // Each thread gets its own connection, and so its own server session. Both are opened
    // beforehand, so that connecting does not spread the two attempts apart.
    std::vector<std::unique_ptr<TADOConnection>> Clients;
    for (int I = 0; I < 2; ++I) {
      auto Client = std::make_unique<TADOConnection>(nullptr);
      Client->SetLoginPrompt(false);
      Client->SetConnectionString(DataModule6->ADO_DB->ConnectionString());
      Client->Open();
      Clients.push_back(std::move(Client));
    }
    TReserveResult Results[2];
    std::atomic<int> Ready = 0;
    std::vector<std::thread> Threads;
    for (int I = 0; I < 2; ++I)
      Threads.emplace_back([&, I] {
        // Neither thread goes on until both have counted themselves in, so the two calls start
        // nearly together. Each writes only its own element of Results, which is read after the
        // joins.
        ++Ready;
        while (Ready < 2) {
        }
        Results[I] = ReserveOnServer(Clients[I].get(), I + 1, TReserveSeen{1});
      });
    for (std::thread& T : Threads)
      T.join();
    // Which client wins is left open; only the totals are fixed.
    const int Reserved = (Results[0].Outcome == TReserveOutcome::Reserved) + (Results[1].Outcome == TReserveOutcome::Reserved);
    const int Told = (Results[0].Outcome == TReserveOutcome::Changed) + (Results[1].Outcome == TReserveOutcome::Changed);
    EXPECT_EQ(Reserved, 1);
    EXPECT_EQ(Told, 1);
    for (const TReserveResult& R : Results)
      if (R.Outcome == TReserveOutcome::Changed) {
        ASSERT_EQ(R.Messages.size(), 1u);
        EXPECT_EQ(Std(R.Messages[0].Caption), "Внимание");
      }
    EXPECT_EQ(Query("select count::float8, reserve::float8 from stk_stocks.stock where id = 1"), "10,10;");
    EXPECT_EQ(Query("select count(*), sum(cnt_gds)::float8 from stk_stocks.spec_out"), "1,10;");
    EXPECT_EQ(Query("select count(*) from mnf_app.app_spec where accept"), "1;");
    EXPECT_EQ(Query("select count(*) from stk_stocks.stock where reserve > count"), "0;");
  }
}

// "Потребность" asks to buy what the reservation then finds short: the free
// stock (count less reserve) against the need of the lines not taken up.
// Sheet 30 (some reserved) in warehouse 21 and 10 in 22; a new line of 20
// pieces of product 110 needs 40.
TEST_F(Reservation, NeedsListCountsFreeStockAsTheReservationDoes)
{
  struct Case {
    const char* What;
    // Kept as text because it is spliced into the update statement.
    const char* Reserved;   // of the 30 in warehouse 21
    double ToBuy, Held;
    const char* Purchases;
  };
  // Free stock is 30 - 5 + 10 = 35, leaving 5 of the 40 to buy; with no reserve it is 30 + 10 =
  // 40, leaving 0.
  const Case Cases[] = {
    {"5 of 30 reserved: 35 free, 5 to buy", "5", 5, 35, "101,5;"},
    {"nothing reserved: 40 free, nothing to buy", "0", 0, 40, ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    {
      testsupport::OdbcSession Db;
      Db.Exec("delete from stk_purchase.purchase_spec");
      Db.Exec("delete from stk_purchase.purchase_doc");
      Db.Exec("delete from stk_stocks.spec_out");
      // Every other line goes too, so the total need on the list comes from the one line added
      // below.
      Db.Exec("delete from mnf_app.app_spec");
      Db.Exec(std::string("update stk_stocks.stock set count = 30, reserve = ") + C.Reserved + " where id = 1");
      Db.Exec("update stk_stocks.stock set count = 10, reserve = 0 where id = 2");
      AddLine(Db, 1, 1, 110, "20", 0);
    }
    TADOQuery* Needs = Form59->gds_needed;
    Needs->Close();
    Needs->Open();
    // The item must be listed even when nothing is to be bought, since the fields below are read
    // from the row found here.
    ASSERT_TRUE(Needs->Locate(QStringLiteral("id_gds"), 101, {}));
    EXPECT_EQ(Needs->FieldByName(QStringLiteral("all_gds_need"))->AsFloat(), 40.0);
    EXPECT_EQ(Needs->FieldByName(QStringLiteral("gds_need"))->AsFloat(), C.ToBuy) << "\"Купить\"";
    EXPECT_EQ(Needs->FieldByName(QStringLiteral("gds_stk"))->AsFloat(), C.Held);
    Needs->Close();
    Reserve(1);
    EXPECT_EQ(Query("select id_gds, cnt::float8 from stk_purchase.purchase_spec order by id"), C.Purchases)
      << "the reservation's purchase is what the needs list asked to buy";
  }
}

}  // namespace
