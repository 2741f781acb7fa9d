// IssuesTest.cpp: the issue of a reserved request line's material to
// production on the fixture with stock in two warehouses: the warehouse
// chosen (and the reserve moved with it), the route operations created and
// the line moved to production with its material cost; a second issue, a
// missing paint warehouse, a route without operations, and a server that
// refuses a statement half way leave nothing written.
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit6.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit57.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"

namespace {

using namespace apptest;

class Issues : public DocumentsTest {
protected:
  void SetUp() override
  {
    DocumentsTest::SetUp();
    testsupport::OdbcSession Db;
    // Product 110's route: cutting, bending, painting.
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (11, 'РЕЗКА'), (12, 'ГИБКА')");
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, orderby, price) values "
            "(31, 11, 1, 1, 1, 5), (32, 12, 1, 1, 2, 7), (33, 1, 0, 1, 3, 9)");
  }
  // A request line reserved in the warehouses that hold its stock.
  static void ReservedLine(int Id, int Product, const char* Count, int Paint)
  {
    {
      testsupport::OdbcSession Db;
      AddLine(Db, Id, 1, Product, Count, Paint);
    }
    ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, Id).Outcome, TReserveOutcome::Reserved);
  }
  static void OpenIssueLines()
  {
    TADOQuery* Lines = DataModule6->spec_out;
    Lines->Close();
    Lines->Open();
  }
  static int IssueLineOf(int RequestLine, int Item)
  {
    return std::stoi(testsupport::OdbcSession().Scalar(
                       "select id from stk_stocks.spec_out where id_app_spec = " + std::to_string(RequestLine) +
                       " and id_gds = " + std::to_string(Item))
                       .value_or("0"));
  }
  // "Отгрузить" on the issue line.
  void Issue(int IssueLine)
  {
    OpenIssueLines();
    ASSERT_TRUE(DataModule6->spec_out->Locate(QStringLiteral("id"), IssueLine, {})) << IssueLine;
    Form47->Button1Click(Form47->Button1);
  }
  static std::string Operations()
  {
    return Query("select app_spec_id, tp_id, operation_id, done::float8, cnt::float8, orderby "
                 "from mnf_proc_tech.tp_operation order by id");
  }
  static std::string LineState(int Line)
  {
    return Query("select state, gds_price::float8 from mnf_app.app_spec where id = " + std::to_string(Line));
  }
  static std::string Issued()
  {
    return Query("select id_gds, id_stock_out, accept::int from stk_stocks.spec_out order by id");
  }
  static std::string Stock(int Item)
  {
    return Query("select id_stock, count::float8, reserve::float8 from stk_stocks.stock where id_ii = " +
                 std::to_string(Item) + " order by id_stock");
  }
};

// Four pieces of product 110: 8 of sheet and 0.4 of paint reserved in
// warehouse 21. The sheet is moved to warehouse 22 in the choice dialog
// with its reserve, then the line is issued: its three route operations,
// every issue line issued, state 2 and the material cost 8 x 10 + 0.4 x 50.
// A second issue changes nothing.
TEST_F(Issues, IssueFromAChosenWarehouseStartsTheRoute)
{
  ReservedLine(1, 110, "4", 102);
  EXPECT_EQ(Stock(101), "21,30,13;22,10,0;");
  const int Sheet = IssueLineOf(1, 101);
  OpenIssueLines();
  ASSERT_TRUE(DataModule6->spec_out->Locate(QStringLiteral("id"), Sheet, {}));
  bool Ran = false;
  WhenActive(Form57, [&] {
    Ran = true;
    EXPECT_EQ(Form57->stk_id->RecordCount(), 2);
    Form57->LCB_id_stk->SetKeyValue(22);
    Form57->Button1->Click();
  });
  bool Handled = false;
  Form47->DBGridEh1Columns1CellButtons0Click(nullptr, Handled);
  ASSERT_TRUE(Ran);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Stock(101), "21,30,5;22,10,8;");
  EXPECT_EQ(Std(DataModule6->spec_out->FieldByName(QStringLiteral("s_caption"))->AsString()), "Склад Б");

  Issue(Sheet);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Operations(), "1,1,31,0,4,1;1,1,32,0,4,2;1,1,33,0,4,3;");
  EXPECT_EQ(Issued(), "101,22,1;102,21,1;");
  EXPECT_EQ(LineState(1), "2,100;");
  EXPECT_EQ(Std(DataModule6->spec_out->FieldByName(QStringLiteral("yesno"))->AsString()), "Да");
  Issue(Sheet);
  EXPECT_EQ(Operations(), "1,1,31,0,4,1;1,1,32,0,4,2;1,1,33,0,4,3;");
  EXPECT_TRUE(Boxes.empty());
  // An issued line keeps its warehouse: the cell button does nothing.
  Form47->DBGridEh1Columns1CellButtons0Click(nullptr, Handled);
  EXPECT_FALSE(Form57->stk_id->Active());
}

// Product 110 gets a second route (5, of the same sheet, two operations of
// its own) and a third of another material: the line works off one route,
// the first of its material, in the issue and in the clear alike.
TEST_F(Issues, ProductWithTwoRoutesWorksOffOne)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 1, 1, 110, "4", 0);
    Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
            "(5, 'А второй', 110, 101), (6, 'А из заготовки', 110, 103)");
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, orderby, price) values "
            "(41, 11, 1, 5, 1, 6), (42, 12, 0, 5, 2, 8), (51, 11, 0, 6, 1, 4)");
    // The line's material is the second route's: that route is its own.
    Db.Exec("update mnf_app.app_spec set id_gds = 103 where id = 1");
  }
  EXPECT_EQ(Query("select mnf_proc_tech.line_route(1)"), "6;");
  testsupport::OdbcSession().Exec("update mnf_app.app_spec set id_gds = 101 where id = 1");
  EXPECT_EQ(Query("select mnf_proc_tech.line_route(1)"), "1;");
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 1).Outcome, TReserveOutcome::Reserved);
  Issue(IssueLineOf(1, 101));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Operations(), "1,1,31,0,4,1;1,1,32,0,4,2;1,1,33,0,4,3;");
  EXPECT_EQ(LineState(1), "2,80;");
}

// Lines whose issue lines name no warehouse yet: the choice needs the
// warehouse's reserve to cover the quantity (an equal one passes); the
// issue refuses a line without a warehouse, a painted line whose own paint
// line has none, and a product without route operations, writing nothing.
TEST_F(Issues, RefusalsWriteNothing)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 1, 1, 110, "2.5", 102);
    AddLine(Db, 2, 1, 112, "1", 0);
    Db.Exec("update mnf_app.app_spec set accept = true, state = 1");
    Db.Exec("insert into stk_stocks.spec_out(id, id_gds, id_stock_out, cnt_gds, price, accept, id_app_doc, "
            "id_app_spec) values (1, 101, 0, 5, 10, false, 1, 1), (2, 102, 0, 0.25, 50, false, 1, 1), "
            "(3, 101, 21, 2, 10, false, 1, 2)");
  }
  struct Case { const char* Name; std::function<void()> Act; const char* Message; };
  const Case Cases[] = {
    {"no warehouse", [&] { Issue(1); }, "Необходимо указать склад отгрузки ТМЦ!"},
    {"a warehouse whose reserve is short", [&] {
       OpenIssueLines();
       ASSERT_TRUE(DataModule6->spec_out->Locate(QStringLiteral("id"), 1, {}));
       WhenActive(Form57, [&] {
         Form57->LCB_id_stk->SetKeyValue(22);
         Form57->Button1->Click();
         EXPECT_TRUE(Form57->Showing());
         Form57->LCB_id_stk->SetKeyValue(21);   // reserve 5, the quantity exactly
         Form57->Button1->Click();
       });
       bool Handled = false;
       Form47->DBGridEh1Columns1CellButtons0Click(nullptr, Handled);
     }, "Недостаточно ТМЦ на складе!"},
    {"the paint line has no warehouse", [&] { Issue(1); }, "Необходимо указать склад отгрузки для краски!"},
    {"a route without operations", [&] { Issue(3); }, "Нет опреаций!"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Boxes.clear();
    C.Act();
    EXPECT_EQ(BoxTexts(), std::vector<String>{QString::fromUtf8(C.Message)});
    EXPECT_EQ(Operations(), "");
    EXPECT_EQ(Query("select count(*) from stk_stocks.spec_out where accept"), "0;");
    EXPECT_EQ(Query("select id, state from mnf_app.app_spec order by id"), "1,1;2,1;");
  }
  // The choice took the warehouse and left its reserve as it was.
  EXPECT_EQ(Issued(), "101,21,0;102,0,0;101,21,0;");
  EXPECT_EQ(Stock(101), "21,30,5;22,10,0;");
}

// The server refuses the issue lines' update, after the operations were
// written: none of it stays, one message, and the next try issues.
TEST_F(Issues, RefusedStatementHalfWayLeavesNothingWritten)
{
  ReservedLine(1, 110, "4", 102);
  const int Sheet = IssueLineOf(1, 101);
  {
    testsupport::OdbcSession Db;
    Db.Exec("create function public.refuse_issue() returns trigger language plpgsql as $$ begin "
            "raise exception 'Выдача со склада остановлена'; end $$");
    Db.Exec("create trigger refuse_issue before update on stk_stocks.spec_out for each row "
            "when (new.accept and not old.accept) execute function public.refuse_issue()");
  }
  Issue(Sheet);
  EXPECT_EQ(Operations(), "");
  EXPECT_EQ(Issued(), "101,21,0;102,21,0;");
  EXPECT_EQ(LineState(1), "1,0;");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Std(Boxes[0].Text).starts_with("ТМЦ не отпущены в производство, ничего не записано.\n"));
  EXPECT_NE(Std(Boxes[0].Text).find("Выдача со склада остановлена"), std::string::npos);
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  {
    testsupport::OdbcSession Db;
    Db.Exec("drop trigger refuse_issue on stk_stocks.spec_out");
  }
  Issue(Sheet);
  EXPECT_EQ(LineState(1), "2,100;");
  EXPECT_EQ(Query("select count(*) from mnf_proc_tech.tp_operation"), "3;");
}

}  // namespace
