// DocumentsTestSupport.cpp: the production documents' fixture.
#include "tests/app/DocumentsTestSupport.h"

namespace apptest {

// Prepares the data the production document tests share and turns query results into one string
// that can be compared at once. DocumentsTest::SetUp seeds the enterprise, starts the client and
// signs in; tests then put request lines on the seeded requests with AddLine, which relies on the
// seeded routes.
std::string Joined(const std::vector<testsupport::Row>& Rows)
{
  std::string Text;
  for (const testsupport::Row& R : Rows) {
    // A row of 1 and NULL followed by a row of 2 and 3 gives "1,NULL;2,3;". No rows give an empty
    // string.
    for (size_t I = 0; I < R.size(); ++I)
      Text += (I ? "," : "") + R[I].value_or("NULL");
    Text += ";";
  }
  return Text;
}

std::string Query(const std::string& Sql)
{
  testsupport::OdbcSession Db;
  return Joined(Db.Rows(Sql));
}

void SeedReservationFixture(testsupport::OdbcSession& Db)
{
  Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values "
          "(21, 'Склад А', 0, 2), (22, 'Склад Б', 0, 2)");
  Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (1, 'Заказчик', 'ООО Заказчик')");
  SeedWorkplace(Db);
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
          "values (1, 'Исполнитель', 90, 90, 90)");
  Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa, ral, ral_cons, "
          "cost_price) values (101, 'Лист', 0, 1, 0, false, 0, 10), (102, 'Краска синяя', 3, 1, 0, false, 0, 50), "
          "(103, 'Заготовка', 1, 4, 1, false, 0, 7), (110, 'Изделие А', 2, 4, 2, true, 0.1, 100), "
          "(111, 'Изделие Б', 2, 4, 1, true, 0.5, 100), (112, 'Изделие В', 2, 4, 2, true, 1, 100)");
  Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
          "(1, 'А', 110, 101), (2, 'Б', 111, 103), (3, 'Заготовка', 103, 101), (4, 'В', 112, 101)");
  // Free stock is count less reserve: sheet 25 and 10, paint 4 and 0, blank 5.
  Db.Exec("insert into stk_stocks.stock(id, id_stock, id_ii, count, reserve, price) values "
          "(1, 21, 101, 30, 5, 10), (2, 22, 101, 10, 0, 10), (3, 21, 102, 4, 0, 50), (4, 22, 102, 1, 1, 50), "
          "(5, 21, 103, 5, 0, 7)");
  // Entered before the work the tests book on them.
  Db.Exec("insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out) values "
          "(1, '2025-01-15', 1, 1, '2025-04-01', '2025-04-10'), (2, '2025-01-16', 1, 1, '2025-04-02', '2025-04-11')");
  Db.Exec("select setval('mnf_app.app_doc_id_seq', 100)");
  // Keeps ids the client draws, from 101 on, apart from the small ones tests pass to AddLine.
  Db.Exec("select setval('mnf_app.app_spec_id_seq', 100)");
  Db.Exec("select setval('stk_stocks.stock_id_seq', 100)");
}

void AddLine(testsupport::OdbcSession& Db, int Id, int Request, int Product, const char* Count, int Paint)
{
  // The line is selected from the product's route, so a product without a route adds nothing and
  // raises no error. Count goes in as SQL text, so "0.5" stays an exact decimal.
  Db.Exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price) "
          "select " + std::to_string(Id) + ", " + std::to_string(Request) + ", " + std::to_string(Product) + ", " +
          Count + ", " + std::to_string(Paint) + ", pt.id_gds, 100, 100 from mnf_proc_tech.proc_tech pt "
          "where pt.id_inventory_items = " + std::to_string(Product));
}

void DocumentsTest::SetUp()
{
  AppTest::SetUp();
  testsupport::OdbcSession Db;
  SeedReservationFixture(Db);
  StartClient();
  // Login is virtual, so a derived suite signs in under its own account.
  ConnectAs(Login());
}

}  // namespace apptest
