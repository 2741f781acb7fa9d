// PostingAttackTest.cpp: the document states and the stock postings held by
// the server against a user who writes to it directly with a demo account's
// password, on the demo enterprise: every attack tried as every demo account,
// alone and racing a second connection, refused, and the books read back
// unchanged.
#include "tests/app/BooksTestSupport.h"
#include "tests/app/DocumentsTestSupport.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace apptest;

const char* const Accounts[] = {"sys", "master", "kladov", "econom", "tehnolog"};

// A raw connection signed in as a demo account, as psql with its password.
std::string AccountConnection(const std::string& Login)
{
  return "Driver={PostgreSQL Unicode};Server=" + testsupport::ServerHost() +
         ";Port=" + std::to_string(testsupport::ServerPort()) + ";Database=" + testsupport::DatabaseName() +
         ";UID=" + Login + ";PWD={" + Login + "2025}";
}

// Everything the attacks aim at: stock, request lines, issue lines, receipt
// lines and orders, purchase lines, the shift log's days and the time sheet.
std::string Books()
{
  static const char* const Reads[] = {
    "select id_stock, id_ii, count::float8, reserve::float8, price::float8, gds_price::float8 "
    "from stk_stocks.stock order by id",
    "select id, id_app_doc, id_ii, cnt::float8, done::float8, state, accept::int, accept_stock, "
    "job_price::float8, gds_price::float8, coalesce(id_stock_in, 0) from mnf_app.app_spec order by id",
    "select id, id_gds, id_stock_out, cnt_gds::float8, accept::int, cnt_used::float8, cnt_back::float8 "
    "from stk_stocks.spec_out order by id",
    "select id, id_stock_in, id_gds, cnt_gds::float8, accept::int, coalesce(id_app_spec, 0) "
    "from stk_stocks.spec_in order by id",
    "select id, id_department from stk_stocks.stock_in order by id",
    "select id, state from stk_purchase.purchase_spec order by id",
    "select w_id, data, sum(time) from accounts_dep.smena group by w_id, data order by w_id, data",
    "select w_id, smena, month, year, d1, d12 from accounts_dep.h_tabel order by id",
  };
  testsupport::OdbcSession Db;
  std::string All;
  for (const char* Sql : Reads)
    All += Joined(Db.Rows(Sql)) + "|";
  return All;
}

// Sums kept in step: each item's stock reserves what its issue lines were
// reserved or issued and have neither used nor given back.
std::string ReserveOffItsIssueLines()
{
  return Query("select r.id_ii, r.reserve::float8, coalesce(o.open, 0)::float8 from (select id_ii, sum(reserve) "
               "as reserve from stk_stocks.stock group by id_ii) r left join (select id_gds, "
               "sum(cnt_gds - cnt_used - cnt_back) as open from stk_stocks.spec_out group by id_gds) o "
               "on o.id_gds = r.id_ii where r.reserve <> coalesce(o.open, 0) order by r.id_ii");
}

// Whether the server refused Sql (or it moved nothing: a posting that
// answers the amount it moved answers 0).
bool Refused(testsupport::OdbcSession& Db, const std::string& Sql)
{
  try {
    const std::optional<std::string> Answer = Db.Scalar(Sql);
    return Answer && (*Answer == "0" || *Answer == "0.0000");
  } catch (const std::runtime_error&) {
    return true;
  }
}

class PostingAttack : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    // As the forms leave them: line 2 reserved (90 of sheet 2), and the
    // issuing warehouse of line 3's sheet chosen, not yet issued.
    testsupport::OdbcSession Db;
    Db.Exec("select stk_stocks.reserve_line_stock(2, 2, 90)");
    Db.Exec("update mnf_app.app_spec set accept = true, state = 1 where id = 2");
    Db.Exec("select stk_stocks.choose_issue_warehouse(4, 5)");
  }
};

// Each attack is a user's statements in order, each committed on its own;
// the first one refused ends it. Every one of them is refused for every
// account (the administrators included: these are the books' rules, not
// rights), and nothing of it stays.
TEST_F(PostingAttack, DirectWritesToStatesAndPostingsAreRefused)
{
  struct TAttack {
    const char* What;
    std::vector<const char*> Statements;
  };
  const TAttack Attacks[] = {
    {"request lines in work back to drawn up, then deleted",
     {"update mnf_app.app_spec set state = 0 where id_app_doc = 1",
      "delete from mnf_app.app_spec where id_app_doc = 1", "delete from mnf_app.app_doc where id = 1"}},
    {"received purchase lines back to drawn up, then deleted",
     {"update stk_purchase.purchase_spec set state = 0 where state = 2",
      "delete from stk_purchase.purchase_spec where state = 0"}},
    {"a received line accepted again and posted a second time",
     {"update mnf_app.app_spec set accept_stock = 1 where id = 7", "select stk_stocks.post_finished_goods(4)"}},
    {"a received line posted again as another item",
     {"update mnf_app.app_spec set accept_stock = 1, id_ii = 3 where id = 7",
      "select stk_stocks.post_finished_goods(4)"}},
    {"a line in production re-targeted", {"update mnf_app.app_spec set id_ii = 3 where id = 1"}},
    {"a line with work left made", {"update mnf_app.app_spec set state = 3 where id = 1"}},
    {"a line's material cost", {"update mnf_app.app_spec set gds_price = 1 where id = 1"}},
    {"a made line's work cost without accepting it", {"update mnf_app.app_spec set job_price = 1 where id = 6"}},
    {"a made line's quantity", {"update mnf_app.app_spec set done = 1000 where id = 6"}},
    {"an issue undone", {"update stk_stocks.spec_out set accept = false where id = 2"}},
    {"an issue line's quantity", {"update stk_stocks.spec_out set cnt_gds = cnt_gds + 1000 where id = 4"}},
    {"a posted order's warehouse", {"update stk_stocks.stock_in set id_department = 5 where id = 4"}},
    {"material taken beyond what the line was issued", {"select stk_stocks.change_line_stock(1, 2, -1000000)"}},
    {"material given back five times over",
     {"select stk_stocks.change_line_stock(1, 2, 240)", "select stk_stocks.change_line_stock(1, 2, 240)",
      "select stk_stocks.change_line_stock(1, 2, 240)", "select stk_stocks.change_line_stock(1, 2, 240)",
      "select stk_stocks.change_line_stock(1, 2, 240)"}},
    {"a huge amount given back", {"select stk_stocks.change_line_stock(1, 2, 1e12)"}},
    {"another line's reserve taken", {"select stk_stocks.change_line_stock(1, 2, -90)"}},
    {"a line never issued empties a stock row", {"select stk_stocks.change_line_stock(3, 8, -40)"}},
    {"a line reserved, not issued, takes its reserve", {"select stk_stocks.change_line_stock(2, 2, -90)"}},
    {"four time-sheet rows of 20 hours on one day",
     {"insert into accounts_dep.h_tabel (w_id, smena, month, year, d1) values "
      "(5, 1, 1, 2030, 20), (5, 2, 1, 2030, 20), (5, 3, 1, 2030, 20), (5, 4, 1, 2030, 20)"}},
    {"a second shift row taking a day past 24 hours",
     {"insert into accounts_dep.h_tabel (w_id, smena, month, year, d12) values (9, 3, 2, 2025, 20)"}},
  };
  const std::string Before = Books();
  ASSERT_EQ(ReserveOffItsIssueLines(), "");
  for (const char* Login : Accounts) {
    testsupport::OdbcSession Db(AccountConnection(Login));
    for (const TAttack& A : Attacks) {
      SCOPED_TRACE(std::string(Login) + ": " + A.What);
      bool Stopped = false;
      for (const char* Sql : A.Statements)
        if (Refused(Db, Sql)) {
          Stopped = true;
          break;
        }
      EXPECT_TRUE(Stopped) << "the server let it through";
      EXPECT_EQ(Books(), Before);
    }
  }
  EXPECT_EQ(Books(), Before);
  EXPECT_EQ(ReserveOffItsIssueLines(), "");
}

// Runs Sql on Db in a thread of its own while the test waits until the
// server shows that connection waiting for a lock, or until it is done.
class TBlockedStatement {
public:
  TBlockedStatement(testsupport::OdbcSession& Db, std::string Sql)
  {
    Pid = *Db.Scalar("select pg_backend_pid()");
    Worker = std::thread([this, &Db, Sql] {
      try {
        Db.Exec(Sql);
      } catch (const std::runtime_error& E) {
        Error = E.what();
      }
      Done = true;
    });
    testsupport::OdbcSession Watch;
    while (!Done && Watch.Scalar("select count(*) from pg_locks where not granted and pid = " + Pid) == "0")
      std::this_thread::yield();
  }
  // Whether it was waiting when the other connection went on.
  bool Waited() const { return !Done; }
  // The server's refusal, empty when the statement ran.
  std::string Finish()
  {
    Worker.join();
    return Error;
  }

private:
  std::string Pid;
  std::thread Worker;
  std::atomic<bool> Done = false;
  std::string Error;
};

// The clerk deletes a request whose lines are all drawn up while the line
// is being reserved in another connection; the reservation commits first:
// the delete sees the line taken up and is refused, the line stays reserved.
TEST_F(PostingAttack, DeleteRacingAReservationKeepsTheLine)
{
  testsupport::OdbcSession Reserving(AccountConnection("kladov"));
  testsupport::OdbcSession Deleting(AccountConnection("kladov"));
  ASSERT_EQ(Query("select id_gds, gds_need::float8 from mnf_app.v_app_spec55 where id = 5"), "1,18;");
  Reserving.Exec("begin");
  Reserving.Exec("select stk_stocks.lock_line_stock(5)");
  ASSERT_EQ(Reserving.Scalar("select stk_stocks.reserve_line_stock(5, 1, 18)"), std::nullopt);
  Reserving.Exec("update mnf_app.app_spec set accept = true, state = 1 where id = 5");
  TBlockedStatement Delete(Deleting, "delete from mnf_app.app_doc where id = 3");
  EXPECT_TRUE(Delete.Waited()) << "the delete did not wait for the line";
  Reserving.Exec("commit");
  const std::string Refusal = Delete.Finish();
  EXPECT_NE(Refusal.find("Удалить заявку в работе может только администратор"), std::string::npos) << Refusal;
  EXPECT_EQ(Query("select id, state, accept::int from mnf_app.app_spec where id_app_doc = 3"), "5,1,1;");
  EXPECT_EQ(Query("select count(*) from mnf_app.app_doc where id = 3"), "1;");
  EXPECT_EQ(ReserveOffItsIssueLines(), "");
}

// Two foremen give a worker 15 hours each on the same day, on two records
// of his day, in their own transactions, each checked before either commits
// (as the client's save does): the second waits for the first and is
// refused.
TEST_F(PostingAttack, HoursOfADayInTwoTransactions)
{
  const std::string Before = Books();
  testsupport::OdbcSession().Exec("insert into accounts_dep.smena (data, smena, w_id, time, kol_vo) values "
                                  "('2026-02-03', 1, 10, 0, 1), ('2026-02-03', 2, 10, 0, 1), ('2026-02-03', 3, 10, 0, 1)");
  testsupport::OdbcSession First(AccountConnection("tehnolog"));
  testsupport::OdbcSession Second(AccountConnection("master"));
  int Shift = 1;
  for (testsupport::OdbcSession* Db : {&First, &Second}) {
    Db->Exec("begin");
    Db->Exec("update accounts_dep.smena set time = 15 where w_id = 10 and data = '2026-02-03' and smena = " +
             std::to_string(Shift++));
  }
  First.Exec("set constraints all immediate");
  TBlockedStatement Check(Second, "set constraints all immediate");
  EXPECT_TRUE(Check.Waited()) << "the second check did not wait for the first";
  First.Exec("commit");
  const std::string Refusal = Check.Finish();
  EXPECT_NE(Refusal.find("smena_hours_within_day"), std::string::npos) << Refusal;
  Second.Exec("rollback");
  EXPECT_EQ(Query("select sum(time) from accounts_dep.smena where w_id = 10 and data = '2026-02-03'"), "15;");

  // A snapshot that would not see the other's hours is refused outright.
  testsupport::OdbcSession Third(AccountConnection("tehnolog"));
  Third.Exec("begin isolation level repeatable read");
  Third.Exec("update accounts_dep.smena set time = 5 where w_id = 10 and data = '2026-02-03' and smena = 3");
  EXPECT_THROW(Third.Exec("set constraints all immediate"), std::runtime_error);
  Third.Exec("rollback");
  testsupport::OdbcSession().Exec("delete from accounts_dep.smena where w_id = 10 and data = '2026-02-03'");
  EXPECT_EQ(Books(), Before);
}

// The same with the day's check alone made immediate (SET CONSTRAINTS
// naming it), so that it runs at each statement before any other trigger
// could take a lock: the check takes the day's lock itself, and the second
// transaction's update waits for the first and is refused.
TEST_F(PostingAttack, HoursOfADayWhateverTheConstraintsOrder)
{
  const std::string Before = Books();
  testsupport::OdbcSession().Exec("insert into accounts_dep.smena (data, smena, w_id, time, kol_vo) values "
                                  "('2026-03-02', 1, 16, 0, 1), ('2026-03-02', 2, 16, 0, 1)");
  testsupport::OdbcSession First(AccountConnection("tehnolog"));
  testsupport::OdbcSession Second(AccountConnection("tehnolog"));
  for (testsupport::OdbcSession* Db : {&First, &Second}) {
    Db->Exec("begin");
    Db->Exec("set constraints accounts_dep.smena_within_bounds immediate");
  }
  First.Exec("update accounts_dep.smena set time = 15 where w_id = 16 and data = '2026-03-02' and smena = 1");
  TBlockedStatement Check(Second,
                          "update accounts_dep.smena set time = 15 where w_id = 16 and data = '2026-03-02' and smena = 2");
  EXPECT_TRUE(Check.Waited()) << "the second check did not wait for the first";
  First.Exec("commit");
  const std::string Refusal = Check.Finish();
  EXPECT_NE(Refusal.find("smena_hours_within_day"), std::string::npos) << Refusal;
  Second.Exec("rollback");
  EXPECT_EQ(Query("select sum(time) from accounts_dep.smena where w_id = 16 and data = '2026-03-02'"), "15;");
  testsupport::OdbcSession().Exec("delete from accounts_dep.smena where w_id = 16 and data = '2026-03-02'");
  EXPECT_EQ(Books(), Before);
}

}  // namespace
