// ProductionDayTest.cpp: a whole production day on a fresh demo enterprise,
// signed in and driven through the forms' own handlers: a customer's
// request with two lines, their reservation, the shortage's purchase request
// priced, received into the raw-material warehouse and posted, the issue to
// production, shift records for every operation of both routes by two
// workers, and the finished-goods receipt and posting. After every step the
// stock, reserves, counters, prices and time sheet are read on the server
// and compared with what was worked out by hand.
#include "tests/app/BooksTestSupport.h"
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit43.h"
#include "app/documents/Unit44.h"
#include "app/documents/Unit45.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit51.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "app/documents/Unit55.h"
#include "app/documents/Unit59.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit62.h"
#include "app/documents/Unit65.h"
#include "app/documents/Unit66.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Menus.h"

#include <functional>
#include <string>

namespace {

using namespace apptest;

// The demo's raw-material warehouse 4 holds 1206 of sheet 2 at 88 and 30 of
// black paint 7 at 410, nothing reserved. Bracket 10 (route 1: cut 4.50,
// bend 3.20, drill 2.10, paint 6.00; 1.2 of sheet and 0.05 of paint a
// piece) is held 150 in finished-goods warehouse 6 at 118.4 (15.8 work,
// 102.6 material); support 13 (route 6: cut 3.00, weld 10.00; 0.9 of sheet
// a piece) nowhere.
class ProductionDay : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
  }
  static std::string Stock()
  {
    return Query("select id_stock, id_ii, count::float8, reserve::float8, price::float8 from stk_stocks.stock "
                 "where id_ii in (2, 7) order by id_ii, id_stock");
  }
  static std::string Lines(int Request)
  {
    return Query("select id_ii, cnt::float8, done::float8, state, gds_price::float8 from mnf_app.app_spec "
                 "where id_app_doc = " + std::to_string(Request) + " order by id");
  }
  static std::string Done(int Line)
  {
    return Query("select operation_id, done::float8, cnt::float8 from mnf_proc_tech.tp_operation where app_spec_id = " +
                 std::to_string(Line) + " order by orderby");
  }
  static std::string TimeSheet()
  {
    return Query("select w_id, d12 from accounts_dep.h_tabel where smena = 1 and month = 3 and year = 2025 "
                 "order by w_id");
  }
  static int Number(const std::string& Sql)
  {
    return std::stoi(testsupport::OdbcSession().Scalar(Sql).value_or("0"));
  }
  // Picks the row whose Field is Value in a list shown by Opener.
  static void PickRow(TCustomForm* List, TDataSet* Rows, TButton* Choose, const char* Field, const Variant& Value,
                      TButton* Opener)
  {
    bool Picked = false;
    WhenActive(List, [=, &Picked] {
      ASSERT_TRUE(Rows->Locate(QString::fromLatin1(Field), Value, {}));
      Picked = true;
      Choose->Click();
    });
    Opener->Click();
    EXPECT_TRUE(Picked);
  }
  // A line of the request whose lines are on screen: the product from the
  // catalogue, quantity, price and paint.
  static void AddRequestLine(int Product, const char* Count, const char* Price, int Paint)
  {
    WhenActive(Form44, [=] {
      PickRow(Form3, DataModule6->inventory_items, Form3->Button2, "id", Product, Form44->Button5);
      Form44->Edit3->SetText(QString::fromUtf8(Count));
      Form44->Edit1->SetText(QString::fromUtf8(Price));
      Form44->LCB_ral->SetKeyValue(Paint);
      Form44->Button1->Click();
    });
    Form42->Button1->Click();
  }
  // A double click on the line in production's list.
  static void Reserve(int Line)
  {
    TADOQuery* Lines = Form55->app_spec;
    Lines->Close();
    Lines->SetFilteredValue(false);
    Lines->Open();
    ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), Line, {}));
    Form55->DBGridEh1DblClick(nullptr);
    Lines->Close();
  }
  // "Отгрузить" on the line's material issue line.
  static void Issue(int Line, int Material)
  {
    TADOQuery* Issues = DataModule6->spec_out;
    Issues->Close();
    Issues->Open();
    ASSERT_TRUE(Issues->Locate(QStringLiteral("id"),
                               Number("select id from stk_stocks.spec_out where id_app_spec = " + std::to_string(Line) +
                                      " and id_gds = " + std::to_string(Material)),
                               {}));
    Form47->Button1Click(Form47->Button1);
    Issues->Close();
  }
  // "Добавить" in the shift log: the product, the line, the worker picked
  // in the book, the line's remaining pieces and the hours; "Запись", then
  // "Выход". Answers the operation the record took.
  static int RecordShift(int Product, int Line, int Worker, int Hours)
  {
    int Operation = 0;
    WhenActive(Form11, [&] {
      Form11->LCB_id_doc->SetKeyValue(Product);
      Form11->LCB_id_doc->OnSelect(Form11->LCB_id_doc);
      Form11->LCB_id_doc_item->SetKeyValue(Line);
      Form11->LCB_id_doc_item->OnSelect(Form11->LCB_id_doc_item);
      Operation = Form11->OperationId;
      WhenActive(Form5, [Worker] {
        ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), Worker, {}));
        Form5->Button2->Click();
      });
      Form11->Button3->Click();
      Form11->Edit6->SetText(QString::number(Hours));
      Form11->Button1->Click();
      EXPECT_GT(Form11->RecordId, 0);
      Form11->Button2->Click();
    });
    Form45->Button1->Click();
    return Operation;
  }
};

TEST_F(ProductionDay, RequestToFinishedGoods)
{
  int Request = 0, Bracket = 0, Support = 0;
  SignIn([&] {
    // --- A customer's request: 20 brackets in black, 1320 supports.
    TADOQuery* Requests = DataModule6->app_doc;
    Requests->Open();
    WhenActive(Form43, [] {
      Form43->PersonId = 16;
      Form43->ContractorId = 3;
      Form43->DateTimePicker1->SetDateTime(EncodeDate(2025, 3, 20));
      Form43->DateTimePicker2->SetDateTime(EncodeDate(2025, 3, 31));
      Form43->Button1->Click();
    });
    Form41->Button1Click(nullptr);
    Request = Requests->FieldByName(QStringLiteral("id"))->AsInteger();
    ASSERT_GT(Request, 5);
    // The day is played in March 2025: the request was entered before its
    // work, which the shift save holds it to.
    testsupport::OdbcSession().Exec("update mnf_app.app_doc set d_date = '2025-03-03 09:00' where id = " +
                                    std::to_string(Request));
    bool LinesShown = false;
    WhenActive(Form42, [&] {
      LinesShown = true;
      AddRequestLine(10, "20", "260", 7);
      AddRequestLine(13, "1320", "180", 0);
      Form42->Button4->Click();
    });
    bool Handled = false;
    Form41->DBGridEh1Columns6CellButtons0Click(nullptr, Handled);
    ASSERT_TRUE(LinesShown);
    Requests->Close();
    ASSERT_EQ(Lines(Request), "10,20,0,0,0;13,1320,0,0,0;");
    Bracket = Number("select id from mnf_app.app_spec where id_ii = 10 and id_app_doc = " + std::to_string(Request));
    Support = Number("select id from mnf_app.app_spec where id_ii = 13 and id_app_doc = " + std::to_string(Request));
    EXPECT_EQ(Stock(), "4,2,1206,0,88;4,7,30,0,410;");

    // --- Reservation. The brackets take 20 x 1.2 of sheet and 20 x 0.05 of
    // paint; the supports need 1320 x 0.9 = 1188 with 1206 - 24 = 1182
    // free: a purchase request for the 6 missing.
    Reserve(Bracket);
    EXPECT_EQ(Stock(), "4,2,1206,24,88;4,7,30,1,410;");
    EXPECT_EQ(Query("select id_gds, id_stock_out, cnt_gds::float8, price::float8 from stk_stocks.spec_out "
                    "where id_app_spec = " + std::to_string(Bracket) + " order by id_gds"),
              "2,4,24,88;7,4,1,410;");
    Reserve(Support);
    EXPECT_EQ(Stock(), "4,2,1206,24,88;4,7,30,1,410;");
    EXPECT_EQ(Std(Boxes.back().Text), "Создана заявка на закупку МТР");
    EXPECT_EQ(Lines(Request), "10,20,0,1,0;13,1320,0,0,0;");
    const int Purchase = Number("select id from stk_purchase.purchase_doc where id_app_spec = " + std::to_string(Support));
    EXPECT_EQ(Query("select ps.id_gds, ps.cnt::float8, ps.state, pd.id_person, pd.d_in from stk_purchase.purchase_spec ps "
                    "join stk_purchase.purchase_doc pd on pd.id = ps.id_purchase_doc where pd.id = " +
                    std::to_string(Purchase)),
              "2,6,0,16,2025-03-20;");
    // "Потребность" over the lines not reserved: the supports' 1188 and the
    // demo's open 90 of sheet against the 1182 free, 96 to buy; the demo's
    // 18 of sheet 1 against 800 held, nothing to buy (not -782).
    Form59->gds_needed->Open();
    ASSERT_TRUE(Form59->gds_needed->Locate(QStringLiteral("id_gds"), 2, {}));
    EXPECT_EQ(Form59->gds_needed->FieldByName(QStringLiteral("gds_need"))->AsFloat(), 96.0);
    ASSERT_TRUE(Form59->gds_needed->Locate(QStringLiteral("id_gds"), 1, {}));
    EXPECT_EQ(Form59->gds_needed->FieldByName(QStringLiteral("gds_need"))->AsFloat(), 0.0);
    Form59->gds_needed->Close();

    // --- Supply prices the line at 290 and buys it.
    Form60->purchase_doc->Open();
    ASSERT_TRUE(Form60->purchase_doc->Locate(QStringLiteral("id"), Purchase, {}));
    WhenActive(Form62, [] {
      ASSERT_TRUE(Form62->purchase_spec->Locate(QStringLiteral("id_ii"), 2, {}));
      WhenActive(Form66, [] {
        Form66->Edit1->SetText(QStringLiteral("290"));
        Form66->Button1->Click();
      });
      bool Price = false;
      Form62->DBGridEh1Columns3CellButtons0Click(nullptr, Price);
      Form62->DBGridEh1DblClick(nullptr);
      Form62->Button4->Click();
    });
    Form60->DBGridEh1DblClick(Form60->DBGridEh1);
    Form60->purchase_doc->Close();
    EXPECT_EQ(Query("select gds_price::float8, state from stk_purchase.purchase_spec where id_purchase_doc = " +
                    std::to_string(Purchase)),
              "290,1;");

    // --- The raw-material warehouse receives it and posts it: the sheet's
    // average is (1206 x 88 + 6 x 290) / 1212 = 89.
    TADOQuery* Orders = DataModule6->stock_in;
    Orders->Open();
    WhenActive(Form39, [] {
      Form39->DateTimePicker1->SetDate(EncodeDate(2025, 3, 11));
      Form39->Edit2->SetText(QStringLiteral("1207"));
      Form39->cb_jur_person->SetKeyValue(1);
      Form39->cb_department->SetKeyValue(4);
      Form39->Button1->Click();
    });
    Form37->Button1Click(nullptr);
    const int Order = Number("select max(id) from stk_stocks.stock_in");
    ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), Order, {}));
    bool Received = false;
    WhenActive(Form38, [&] {
      WhenActive(Form65, [&] {
        ASSERT_TRUE(Form65->purchase_spec->Locate(QStringLiteral("id_purchase_doc"), Purchase, {}));
        Form65->DBGridEh1->SelectedRows()->SetCurrentRowSelected(true);
        Form65->Button2->Click();
      });
      Form38->Button6Click(nullptr);
      ASSERT_EQ(Form38->spec_in->RecordCount(), 1);
      Form38->DBGridEh1DblClick(nullptr);
      Received = true;
      Form38->Button4->Click();
    });
    Form37->DBGridEh1DblClick(nullptr);
    Orders->Close();
    ASSERT_TRUE(Received);
    EXPECT_EQ(Query("select id_gds, cnt_gds::float8, price::float8, accept::int from stk_stocks.spec_in "
                    "where id_stock_in = " + std::to_string(Order)),
              "2,6,290,1;");
    EXPECT_EQ(Stock(), "4,2,1212,24,89;4,7,30,1,410;");
    EXPECT_EQ(Query("select cost_price::float8 from cmn_inventory_items.inventory_items where id = 2"), "89;");
    EXPECT_EQ(Query("select state from stk_purchase.purchase_spec where id_purchase_doc = " + std::to_string(Purchase)),
              "2;");

    // --- The supports are reserved now, at the new price.
    Reserve(Support);
    EXPECT_EQ(Stock(), "4,2,1212,1212,89;4,7,30,1,410;");
    EXPECT_EQ(Lines(Request), "10,20,0,1,0;13,1320,0,1,0;");

    // --- Issue to production: the material cost of each line, 24 x 88 +
    // 1 x 410 and 1188 x 89; the route operations to work off.
    Issue(Bracket, 2);
    Issue(Support, 2);
    EXPECT_EQ(Lines(Request), "10,20,0,2,2522;13,1320,0,2,105732;");
    EXPECT_EQ(Done(Bracket), "1,0,20;2,0,20;3,0,20;4,0,20;");
    EXPECT_EQ(Done(Support), "13,0,1320;14,0,1320;");

    // --- The shift log of 12 March, shift 1: every operation of both
    // lines, Лебедев (5) and Козлов (7) taking turns.
    bool Logged = false;
    WhenActive(Form45, [&] {
      Form45->DateT->SetDateTime(EncodeDate(2025, 3, 12));
      Form45->DateTChange(Form45->DateT);
      EXPECT_EQ(RecordShift(10, Bracket, 5, 2), 1);
      // Cut: the sheet leaves the row it was issued from, 20 x 1.2.
      EXPECT_EQ(Stock(), "4,2,1188,1188,89;4,7,30,1,410;");
      EXPECT_EQ(Lines(Request), "10,20,0,2,2522;13,1320,0,2,105732;");
      EXPECT_EQ(RecordShift(10, Bracket, 7, 2), 2);
      EXPECT_EQ(RecordShift(10, Bracket, 5, 1), 3);
      EXPECT_EQ(Done(Bracket), "1,20,20;2,20,20;3,20,20;4,0,20;");
      EXPECT_EQ(RecordShift(10, Bracket, 7, 2), 4);
      // Painted: 20 x 0.05 of paint goes, and the bracket line is made.
      EXPECT_EQ(Stock(), "4,2,1188,1188,89;4,7,29,0,410;");
      EXPECT_EQ(Lines(Request), "10,20,20,3,2522;13,1320,0,2,105732;");
      EXPECT_EQ(RecordShift(13, Support, 5, 4), 13);
      EXPECT_EQ(Stock(), "4,2,0,0,89;4,7,29,0,410;");
      EXPECT_EQ(RecordShift(13, Support, 7, 5), 14);
      EXPECT_EQ(Lines(Request), "10,20,20,3,2522;13,1320,1320,3,105732;");
      EXPECT_EQ(Done(Support), "13,1320,1320;14,1320,1320;");
      // The day's hours: Лебедев 2 + 1 + 4, Козлов 2 + 2 + 5.
      EXPECT_EQ(TimeSheet(), "5,7;7,9;");
      Logged = true;
      Form45->Close();
    });
    OwnedComponent<TMenuItem>(Form1, "N27")->Click();
    ASSERT_TRUE(Logged);
    EXPECT_EQ(Query("select w_id, o_id, kol_vo::float8, cena::float8, time from accounts_dep.smena "
                    "where data = '2025-03-12' order by id"),
              "5,1,20,4.5,2;7,2,20,3.2,2;5,3,20,2.1,1;7,4,20,6,2;5,13,1320,3,4;7,14,1320,10,5;");

    // --- The finished-goods receipt from the workshop into warehouse 6.
    Form51->stock_in->Open();
    WhenActive(Form54, [] {
      Form54->lcb_dep_from->SetKeyValue(2);
      Form54->lcb_stock->SetKeyValue(6);
      Form54->Button1->Click();
    });
    Form51->Button1Click(nullptr);
    const int Receipt = Number("select max(id) from stk_stocks.stock_in");
    ASSERT_TRUE(Form51->stock_in->Locate(QStringLiteral("id"), Receipt, {}));
    bool Posted = false;
    WhenActive(Form53, [&] {
      for (int Line : {Bracket, Support}) {
        ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), Line, {}));
        Form53->Button1->Click();
      }
      Posted = true;
      Form53->Button3->Click();
    });
    Form51->DBGridEh1DblClick(nullptr);
    Form51->stock_in->Close();
    ASSERT_TRUE(Posted);
  });
  EXPECT_TRUE(Query("select 1 from accounts_dep.smena where ok <> 'ok' and id_doc_item in (" + std::to_string(Bracket) +
                    ", " + std::to_string(Support) + ")")
                .empty());
  // Work: the brackets 20 x (4.5 + 3.2 + 2.1 + 6), the supports 1320 x 13.
  EXPECT_EQ(Query("select id_ii, accept_stock, job_price::float8 from mnf_app.app_spec where id_app_doc = " +
                  std::to_string(Request) + " order by id"),
            "10,2,316;13,2,17160;");
  // Brackets: (150 x 118.4 + 316 + 2522) / 170, (150 x 15.8 + 316) / 170,
  // (150 x 102.6 + 2522) / 170 to 4 places; supports new: 122892 / 1320,
  // 17160 / 1320, 105732 / 1320.
  EXPECT_EQ(Query("select id_stock, id_ii, count::float8, price::float8, job_price::float8, gds_price::float8 "
                  "from stk_stocks.stock where id_ii in (10, 13) order by id_ii"),
            "6,10,170,121.1647,15.8,105.3647;6,13,1320,93.1,13,80.1;");
  EXPECT_EQ(Query("select id, cost_price::float8 from cmn_inventory_items.inventory_items where id in (10, 13) "
                  "order by id"),
            "10,121.1647;13,93.1;");
  // Written to four places, so the lists show 93,1 and not the binary
  // fraction's 93,099999999999994.
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock where id_ii in (10, 13) and "
                  "greatest(scale(price), scale(job_price), scale(gds_price)) > 4"),
            "0;");
  EXPECT_EQ(Query("select (max(scale(cost_price)) <= 4)::int from cmn_inventory_items.inventory_items "
                  "where id in (10, 13)"),
            "1;");
  EXPECT_EQ(Query("select id_gds, cnt_gds::float8, price::float8 from stk_stocks.spec_in si "
                  "join stk_stocks.stock_in o on o.id = si.id_stock_in where o.id_department = 6 "
                  "and si.id_app_spec in (" + std::to_string(Bracket) + ", " + std::to_string(Support) + ") "
                  "order by id_gds"),
            "10,20,2838;13,1320,122892;");
  for (const String& Text : BoxTexts())
    EXPECT_EQ(Std(Text), "Создана заявка на закупку МТР") << "no other message on the way";
}

// The consumption lowered after the issue: 1300 supports were issued
// 1300 x 0.9 = 1170 of sheet at 88 (1206 held); at 0.5 the cut takes
// 650. Once the line is made and received, the 520 it did not use are free
// again: 1206 - 650 = 556 held, nothing reserved; the supports' material is
// what was used, 650 x 88 = 57200 (44 a piece), their work 1300 x (3 + 10) =
// 16900 (13), so 57 a piece. The next reservation finds the sheet free.
// The warehouse is the clerk's, the shift log the technologist's.
TEST_F(ProductionDay, ConsumptionLoweredAfterTheIssueFreesWhatTheLineDidNotUse)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out, id_app_doc) "
            "values (6, '2025-03-03', 3, 16, '2025-03-20', '2025-03-31', 0)");
    Db.Exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price) "
            "values (8, 6, 13, 1300, 0, 2, 180, 0)");
  }
  ConnectAs("kladov");
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 8).Outcome, TReserveOutcome::Reserved);
  ASSERT_TRUE(IssueToProduction(DataModule6->ADO_DB,
                                Number("select id from stk_stocks.spec_out where id_app_spec = 8"))
                .Written);
  EXPECT_EQ(Stock(), "4,2,1206,1170,88;4,7,30,0,410;");
  EXPECT_EQ(Lines(6), "13,1300,0,2,102960;");
  testsupport::OdbcSession().Exec("update cmn_inventory_items.inventory_items set massa = 0.5 where id = 13");

  ConnectAs("tehnolog");
  for (int Operation : {13, 14}) {
    TShiftRecord R;
    R.WorkerId = Operation == 13 ? 5 : 7;
    R.ItemId = 13;
    R.RequestId = 6;
    R.RequestLineId = 8;
    R.RouteOperationId = Number("select id from mnf_proc_tech.tp_operation where app_spec_id = 8 and operation_id = " +
                                std::to_string(Operation));
    R.Price = Currency(Operation == 13 ? 3 : 10);
    R.Quantity = Currency(1300);
    R.Hours = 8;
    R.Day = EncodeDate(2025, 3, 12);
    ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written) << Operation;
  }
  // Made: the 520 not used are still the line's until it is received.
  EXPECT_EQ(Stock(), "4,2,556,520,88;4,7,30,0,410;");
  EXPECT_EQ(Lines(6), "13,1300,1300,3,102960;");

  ConnectAs("kladov");
  testsupport::OdbcSession().Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, "
                                  "id_department) values (9, '2025-03-13', '0', 2, 6)");
  Form51->stock_in->Open();
  ASSERT_TRUE(Form51->stock_in->Locate(QStringLiteral("id"), 9, {}));
  bool Posted = false;
  WhenActive(Form53, [&] {
    ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), 8, {}));
    Form53->Button1->Click();
    Posted = true;
    Form53->Button3->Click();
  });
  Form51->DBGridEh1DblClick(nullptr);
  Form51->stock_in->Close();
  ASSERT_TRUE(Posted);
  EXPECT_EQ(Stock(), "4,2,556,0,88;4,7,30,0,410;");
  EXPECT_EQ(Query("select cnt_gds::float8, cnt_used::float8, cnt_back::float8 from stk_stocks.spec_out "
                  "where id_app_spec = 8"),
            "1170,650,520;");
  EXPECT_EQ(Query("select accept_stock, job_price::float8, gds_price::float8 from mnf_app.app_spec where id = 8"),
            "2,16900,57200;");
  EXPECT_EQ(Query("select id_stock, count::float8, price::float8, job_price::float8, gds_price::float8 "
                  "from stk_stocks.stock where id_ii = 13"),
            "6,1300,57,13,44;");
  EXPECT_EQ(Query("select cost_price::float8 from cmn_inventory_items.inventory_items where id = 13"), "57;");

  // The demo's open line of 100 supports needs 50 at 0.5: it is reserved
  // from the freed sheet, and nothing is bought.
  EXPECT_EQ(ReserveOnServer(DataModule6->ADO_DB, 2).Outcome, TReserveOutcome::Reserved);
  EXPECT_EQ(Stock(), "4,2,556,50,88;4,7,30,0,410;");
  EXPECT_EQ(Query("select count(*) from stk_purchase.purchase_doc where id_app_spec = 2"), "0;");
  for (const String& Text : BoxTexts())
    ADD_FAILURE() << Std(Text);
}

}  // namespace
