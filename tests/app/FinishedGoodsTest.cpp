// FinishedGoodsTest.cpp: finished-goods receipt orders on the fixture: an
// order made in its header dialog, finished request lines accepted one by
// one and all at once beside lines of other states, posted with the
// averages of material, work and total cost checked on the server; a zero
// divisor refused; a second post changes nothing; an order with posted
// lines stays; a received order opens read-only.
#include "tests/app/DocumentsTestSupport.h"

#include "app/RowAsRead.h"
#include "app/Unit6.h"
#include "app/documents/Unit50.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit51.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/ComCtrls.h"

namespace {

using namespace apptest;

const String NothingPosted = QStringLiteral("Нет принятых строк: оприходовать нечего (их мог уже оприходовать другой "
                                            "пользователь). Приход не выполнен, ничего не записано.");

class FinishedGoods : public DocumentsTest {
protected:
  void SetUp() override
  {
    DocumentsTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values "
            "(30, 'Цех', 0, -1), (23, 'Склад ГП', 0, 0), (24, 'Склад заготовок', 0, 1)");
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (11, 'РЕЗКА')");
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, orderby) values (31, 11, 0, 1, 1)");
    // Product 110 is held in both finished-goods warehouses at 30 (10 work,
    // 20 material) a piece.
    Db.Exec("insert into stk_stocks.stock(id_stock, id_ii, count, price, job_price, gds_price) values "
            "(23, 110, 10, 30, 10, 20), (24, 110, 5, 30, 10, 20)");
    // Line 1: 10 of painted 110, material 250, work 10 x 5 + 10 x 7. Line 2:
    // 4 of unpainted 111, material 40, work 4 x 9. Line 3 is still in
    // production, line 4 received before.
    AddLine(Db, 1, 1, 110, "10", 102);
    AddLine(Db, 2, 1, 111, "4", 0);
    AddLine(Db, 3, 2, 112, "2", 0);
    AddLine(Db, 4, 2, 110, "1", 0);
    Db.Exec("update mnf_app.app_spec set state = 3, done = cnt, gds_price = 250 where id = 1");
    Db.Exec("update mnf_app.app_spec set state = 3, done = cnt, gds_price = 40 where id = 2");
    Db.Exec("update mnf_app.app_spec set state = 2 where id = 3");
    Db.Exec("update mnf_app.app_spec set state = 3, done = 1, accept_stock = 2, job_price = 5 where id = 4");
    Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, id_doc_item) values "
            "('2025-05-02', 1, 110, 31, 1, 5, 10, 1), ('2025-05-02', 1, 110, 31, 1, 7, 10, 1), "
            "('2025-05-02', 2, 111, 31, 1, 9, 4, 2)");
  }
  static void Order(int Id)
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values (" +
            std::to_string(Id) + ", '2025-05-03', '0', 30, 23)");
  }
  static std::string Lines()
  {
    return Query("select id, state, accept_stock, job_price::float8, coalesce(id_stock_in, 0) from mnf_app.app_spec "
                 "order by id");
  }
  static std::string Stock()
  {
    return Query("select id_stock, id_ii, count::float8, price::float8, job_price::float8, gds_price::float8 "
                 "from stk_stocks.stock where id_ii in (110, 111) order by id_ii, id_stock");
  }
  // Inside runs while the receipt of order OrderId is on screen.
  static void WithReceipt(int OrderId, const std::function<void()>& Inside)
  {
    TADOQuery* Orders = Form51->stock_in;
    Orders->Close();
    Orders->Open();
    ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), OrderId, {}));
    bool Ran = false;
    WhenActive(Form53, [&] {
      Ran = true;
      Inside();
      if (Form53->Showing())
        Form53->Button4->Click();
    });
    Form51->DBGridEh1DblClick(nullptr);
    EXPECT_TRUE(Ran);
  }
  static void Accept(int Line)
  {
    ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), Line, {}));
    Form53->Button1->Click();
  }
};

TEST_F(FinishedGoods, OrderAcceptedAndPostedWithAverages)
{
  Form51->stock_in->Open();
  bool Ran = false;
  WhenActive(Form54, [&] {
    Ran = true;
    Form54->Button1->Click();   // nothing chosen
    EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral("Все поля должны быть заполнены!")});
    Form54->lcb_dep_from->SetKeyValue(30);
    Form54->lcb_stock->SetKeyValue(23);
    Form54->Button1->Click();
  });
  Form51->Button1Click(nullptr);
  ASSERT_TRUE(Ran);
  EXPECT_EQ(Query("select id_accomp_doc, id_jur_pers, id_department, date_in = current_date from stk_stocks.stock_in"),
            "0,30,23,1;");
  const int OrderId = Form51->stock_in->FieldByName(QStringLiteral("id"))->AsInteger();

  WithReceipt(OrderId, [&] {
    EXPECT_TRUE(Form53->DBGridEh1->Visible());
    EXPECT_FALSE(Form53->DBGridEh2->Visible());
    // Both finished lines are listed, the unpainted one too.
    EXPECT_EQ(Form53->app_spec_in->RecordCount(), 2);
    Accept(1);
    EXPECT_EQ(Lines(), "1,3,1,120,0;2,3,0,0,0;3,2,0,0,0;4,3,2,5,0;");
    Accept(1);
    EXPECT_EQ(Lines(), "1,3,0,0,0;2,3,0,0,0;3,2,0,0,0;4,3,2,5,0;");
    Form53->Button2->Click();   // "Принять все"
    EXPECT_EQ(Lines(), "1,3,1,120,0;2,3,1,36,0;3,2,0,0,0;4,3,2,5,0;");
    EXPECT_EQ(Std(Form53->app_spec_in->FieldByName(QStringLiteral("plus"))->AsString()), "ok");
    Form53->Button3->Click();   // "Сохранить"
  });
  EXPECT_EQ(Boxes.size(), 1u);   // only the header's refusal
  const std::string R = std::to_string(OrderId);
  EXPECT_EQ(Lines(), "1,3,2,120," + R + ";2,3,2,36," + R + ";3,2,0,0,0;4,3,2,5,0;");
  // 110 over 15 in stock: (30 x 15 + 370) / 25, (10 x 15 + 120) / 25,
  // (20 x 15 + 250) / 25; 111 new: 76 / 4, 36 / 4, 40 / 4.
  EXPECT_EQ(Stock(), "23,110,20,32.8,10.8,22;24,110,5,32.8,10.8,22;23,111,4,19,9,10;");
  EXPECT_EQ(Query("select id, cost_price::float8 from cmn_inventory_items.inventory_items where id in (110, 111) "
                  "order by id"),
            "110,32.8;111,19;");
  EXPECT_EQ(Query("select id_gds, id_msm, cnt_gds::float8, price::float8, id_app_spec, accept::int "
                  "from stk_stocks.spec_in order by id_app_spec"),
            "110,4,10,370,1,1;111,4,4,76,2,1;");
  EXPECT_EQ(Query("select id_doc_item, ok from accounts_dep.smena order by id"), "1,ok;1,ok;2,ok;");
  // A second post finds nothing accepted, and says so.
  const TDocumentRun Again = PostFinishedGoods(DataModule6->ADO_DB, OrderId);
  EXPECT_FALSE(Again.Written);
  EXPECT_EQ(Again.Shown.Text, NothingPosted);
  EXPECT_EQ(Stock(), "23,110,20,32.8,10.8,22;24,110,5,32.8,10.8,22;23,111,4,19,9,10;");

  // The received order opens read-only.
  WithReceipt(OrderId, [&] {
    EXPECT_FALSE(Form53->DBGridEh1->Visible());
    EXPECT_TRUE(Form53->DBGridEh2->Visible());
    EXPECT_FALSE(Form53->Button3->Visible());
    EXPECT_EQ(Form53->spec_in->RecordCount(), 2);
  });
  // Its posted lines keep it.
  Boxes.clear();
  ASSERT_TRUE(Form51->stock_in->Locate(QStringLiteral("id"), OrderId, {}));
  Form51->Button3Click(nullptr);
  EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно.")});
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock_in"), "1;");
}

// Two clients post the same accepted lines: the stock moves once.
// "Принять все" over lines one of which another user took back to
// production after the list was read: all of them or none, and told; none
// of the listed lines is accepted half-way.
TEST_F(FinishedGoods, AcceptAllIsWholeOrNothing)
{
  Order(5);
  WithReceipt(5, [&] {
    EXPECT_EQ(Form53->app_spec_in->RecordCount(), 2);
    {
      testsupport::OdbcSession Db;
      Db.Exec("update mnf_app.app_spec set state = 2 where id = 2");
    }
    Boxes.clear();
    Form53->Button2->Click();   // "Принять все"
    EXPECT_EQ(Lines(), "1,3,0,0,0;2,2,0,0,0;3,2,0,0,0;4,3,2,5,0;") << "accepted half-way";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, RowMovedOnText());
  });
}

TEST_F(FinishedGoods, SecondClientPostsNothingTwice)
{
  Order(1);
  Order(2);
  {
    testsupport::OdbcSession Db;
    Db.Exec("update mnf_app.app_spec set accept_stock = 1, job_price = 120 where id = 1");
  }
  TADOConnection Second(nullptr);
  Second.SetLoginPrompt(false);
  Second.SetConnectionString(DataModule6->ADO_DB->ConnectionString());
  Second.Open();
  EXPECT_TRUE(PostFinishedGoods(&Second, 2).Written);
  const TDocumentRun Late = PostFinishedGoods(DataModule6->ADO_DB, 1);
  EXPECT_FALSE(Late.Written);
  EXPECT_EQ(Late.Shown.Text, NothingPosted);
  EXPECT_EQ(Query("select count(*), min(id_stock_in) from stk_stocks.spec_in"), "1,2;");
  EXPECT_EQ(Stock(), "23,110,20,32.8,10.8,22;24,110,5,32.8,10.8,22;");
}

// Another user posts the lines this receipt accepted while it is on screen:
// "Сохранить" tells that nothing was posted, the dialog stays and lists
// what is left to accept.
TEST_F(FinishedGoods, PostOfNothingIsTold)
{
  Order(1);
  Order(2);
  WithReceipt(1, [&] {
    Form53->Button2->Click();   // "Принять все"
    ASSERT_EQ(Lines(), "1,3,1,120,0;2,3,1,36,0;3,2,0,0,0;4,3,2,5,0;");
    {
      TADOConnection Second(nullptr);
      Second.SetLoginPrompt(false);
      Second.SetConnectionString(DataModule6->ADO_DB->ConnectionString());
      Second.Open();
      ASSERT_TRUE(PostFinishedGoods(&Second, 2).Written);
    }
    Boxes.clear();
    Form53->Button3->Click();   // "Сохранить"
    EXPECT_TRUE(Form53->Showing());
    EXPECT_EQ(BoxTexts(), std::vector<String>{NothingPosted});
    EXPECT_EQ(Form53->app_spec_in->RecordCount(), 0);
  });
  EXPECT_EQ(Lines(), "1,3,2,120,2;2,3,2,36,2;3,2,0,0,0;4,3,2,5,0;");
  EXPECT_EQ(Query("select distinct id_stock_in from stk_stocks.spec_in"), "2;");
}

// Whatever a posting's server function answers but nothing (posted) is no
// posting: each document action on an answer it does not know writes
// nothing and says what the server answered.
TEST_F(FinishedGoods, OnlyNoAnswerIsAPosting)
{
  Order(1);
  testsupport::OdbcSession Db;
  Db.Exec("update mnf_app.app_spec set accept_stock = 1, job_price = 120 where id = 1");
  Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values "
          "(60, '2025-05-03', '0', 30, 23)");
  Db.Exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values "
          "(61, 60, 110, 4, 1, 30)");
  Db.Exec("insert into stk_stocks.spec_out(id, id_stock_out, id_app_spec, id_gds, cnt_gds) values (63, 0, 3, 101, 1)");
  const std::string Before = Lines() + Stock() + Query("select id, accept::int from stk_stocks.spec_in order by id") +
                             Query("select id, id_stock_out from stk_stocks.spec_out order by id");
  const struct {
    const char* Function;
    std::function<TDocumentRun()> Run;
    const char* Told;
  } Cases[] = {
    {"stk_stocks.post_finished_goods(ord numeric)", [] { return PostFinishedGoods(DataModule6->ADO_DB, 1); },
     "Сервер не выполнил приход: later"},
    {"stk_stocks.post_receipt_line(line numeric)", [] { return PostReceiptLine(DataModule6->ADO_DB, 61); },
     "Сервер не принял строку на склад: later"},
    {"stk_stocks.choose_issue_warehouse(issue_line numeric, warehouse numeric)",
     [] { return ChooseIssueWarehouse(DataModule6->ADO_DB, 63, 21, Variant()); },
     "Сервер не изменил склад отгрузки: later"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Function);
    Db.Exec(std::string("create or replace function ") + C.Function +
            " returns text language sql as $$ select 'later'::text $$");
    const TDocumentRun Run = C.Run();
    EXPECT_FALSE(Run.Written);
    EXPECT_EQ(Std(Run.Shown.Text), C.Told);
    EXPECT_EQ(Lines() + Stock() + Query("select id, accept::int from stk_stocks.spec_in order by id") +
                Query("select id, id_stock_out from stk_stocks.spec_out order by id"),
              Before);
  }
}

// A line of 0 pieces of a product no warehouse holds: the post is refused
// with a message, the dialog stays and nothing of the other line is posted.
TEST_F(FinishedGoods, ZeroDivisorIsRefused)
{
  Order(1);
  {
    testsupport::OdbcSession Db;
    Db.Exec("update mnf_app.app_spec set done = 0 where id = 2");
    Db.Exec("update mnf_app.app_spec set accept_stock = 1 where id in (1, 2)");
  }
  WithReceipt(1, [&] {
    Form53->Button3->Click();
    EXPECT_TRUE(Form53->Showing());
  });
  EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral(
                          "Количество продукции \"Изделие Б\" равно 0, а на складах её нет: приход не выполнен, "
                          "ничего не записано.")});
  EXPECT_EQ(Query("select count(*) from stk_stocks.spec_in"), "0;");
  EXPECT_EQ(Query("select id, accept_stock from mnf_app.app_spec where id in (1, 2) order by id"), "1,1;2,1;");
  EXPECT_EQ(Stock(), "23,110,10,30,10,20;24,110,5,30,10,20;");
}

// The posting's averages: halves go to the even neighbour at the fourth
// decimal (1/32 and 3/32 are exact halves there).
TEST(FinishedGoodsRounding, HalvesToEven)
{
  testsupport::OdbcSession Db;
  struct Case { const char* In; const char* Out; };
  const Case Cases[] = {{"0.03125", "0.0312"}, {"0.09375", "0.0938"}, {"-0.03125", "-0.0312"}, {"3.14159", "3.1416"},
                        {"2.5", "2.5"}};
  for (const Case& C : Cases)
    EXPECT_EQ(Db.Scalar(std::string("select stk_stocks.round4(") + C.In + ")"), C.Out) << C.In;
}

}  // namespace
