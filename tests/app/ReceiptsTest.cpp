// ReceiptsTest.cpp: raw-material receipt orders on a fixture with known
// stock in two warehouses: an order made in its header dialog, lines
// entered and taken over from purchase requests, posted into stock with the
// stock and the average and cost prices checked on the server after each
// post; posting twice (a double click, a second client, a retry after a
// refusal) changes the stock once; an order with posted lines stays.
#include "tests/app/DocumentsTestSupport.h"
#include "tests/app/CommitCutRelay.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit40.h"
#include "app/documents/Unit65.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <QImage>
#include <QWidget>


#include <chrono>
#include <string_view>

namespace {

using namespace apptest;

class Receipts : public DocumentsTest {
protected:
  static TCustomForm* FormByName(const char* Name) { return dynamic_cast<TCustomForm*>(FormObject(Name)); }
  static void Order(int Id, int Warehouse)
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values (" +
            std::to_string(Id) + ", '2025-05-01', '7', 1, " + std::to_string(Warehouse) + ")");
  }
  static void Line(int Id, int Order, int Item, const char* Count, const char* Price)
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values (" +
            std::to_string(Id) + ", " + std::to_string(Order) + ", " + std::to_string(Item) + ", 1, " + Count + ", " +
            Price + ")");
  }
  // The lines of an order as the order list shows them.
  static void ShowLines(int OrderId)
  {
    Form38->OrderId = OrderId;
    TADOQuery* Lines = Form38->spec_in;
    Lines->Close();
    Lines->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(OrderId);
    Lines->Open();
  }
  // A double click on the line in the order's lines.
  static void Post(int LineId)
  {
    ASSERT_TRUE(Form38->spec_in->Locate(QStringLiteral("id"), LineId, {})) << LineId;
    Form38->DBGridEh1DblClick(Form38->DBGridEh1);
  }
  static std::string Stock(int Item)
  {
    return Query("select id_stock, count::float8, price::float8 from stk_stocks.stock where id_ii = " +
                 std::to_string(Item) + " order by id_stock");
  }
  static std::string CostPrice(int Item)
  {
    return Query("select cost_price::float8 from cmn_inventory_items.inventory_items where id = " + std::to_string(Item));
  }
  static std::string Posted(int LineId)
  {
    return Query("select accept::int from stk_stocks.spec_in where id = " + std::to_string(LineId));
  }
};

// Stock before: sheet 101 holds 30 at 10 in warehouse 21 and 10 at 10 in 22;
// item 110 is in no warehouse. Each post is checked against the average
// worked out by hand: (value in stock + quantity x price) / (count + quantity).
TEST_F(Receipts, PostingCasesCheckedOnTheServer)
{
  Order(1, 21);
  Order(2, 22);
  struct Case {
    const char* Name;
    int Line, Order, Item;
    const char* Count;
    const char* Price;
    const char* Stock;
    const char* Cost;
    const char* Message;
  };
  const Case Cases[] = {
    {"first receipt of an item", 1, 1, 110, "5", "200", "21,5,200;", "200;", nullptr},
    // (5 x 200 + 5 x 260) / 10
    {"second receipt at another price", 2, 1, 110, "5", "260", "21,10,230;", "230;", nullptr},
    // (30 x 10 + 10 x 10 + 10 x 12.5) / 50; every warehouse's row takes it
    {"two warehouses", 3, 2, 101, "10", "12.5", "21,30,10.5;22,20,10.5;", "10.5;", nullptr},
    // (10 x 230 + 2 x 170) / 12, into a warehouse that had none of it
    {"a warehouse new to the item", 4, 2, 110, "2", "170", "21,10,220;22,2,220;", "220;", nullptr},
    {"a quantity of 0 is refused", 5, 1, 101, "0", "99", "21,30,10.5;22,20,10.5;", "10.5;",
     "Количество в строке должно быть больше 0: строка не принята на склад."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Boxes.clear();
    Line(C.Line, C.Order, C.Item, C.Count, C.Price);
    ShowLines(C.Order);
    Post(C.Line);
    EXPECT_EQ(Stock(C.Item), C.Stock);
    EXPECT_EQ(CostPrice(C.Item), C.Cost);
    EXPECT_EQ(Posted(C.Line), C.Message ? "0;" : "1;");
    if (C.Message) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes[0].Text), C.Message);
      EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    } else {
      EXPECT_TRUE(Boxes.empty()) << Std(Boxes.empty() ? String() : Boxes[0].Text);
      EXPECT_EQ(Std(Form38->spec_in->FieldByName(QStringLiteral("plus"))->AsString()), "ok");
    }
  }
}

// A line given another item moves in the order's lines, which are sorted
// by item: the highlight goes with it.
TEST_F(Receipts, ChangedLineKeepsTheHighlight)
{
  Order(1, 21);
  Line(1, 1, 103, "2", "7");
  Line(2, 1, 110, "1", "100");
  ShowLines(1);
  TADOQuery* Lines = Form38->spec_in;
  ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 1, {}));
  ASSERT_EQ(Lines->RecNo(), 1) << "Заготовка before Изделие А";
  WhenActive(Form40, [] {
    Form40->ItemId = 101;
    Form40->Edit2->SetText(QStringLiteral("Лист"));
    Form40->Button1->Click();
  });
  Form38->Button2Click(nullptr);
  EXPECT_TRUE(Boxes.empty()) << Std(Boxes.front().Text);
  EXPECT_EQ(Query("select id_gds from stk_stocks.spec_in where id = 1"), "101;");
  EXPECT_EQ(Lines->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
  EXPECT_EQ(Lines->RecNo(), 2) << "Лист after Изделие А";
}

// Averages that a binary fraction cannot hold are stored as the decimals
// they are, in every stock row and the catalogue's cost: 92.1, then
// (92.1 + 92.3) / 2 = 92.2, then (92.2 x 2 + 92.2) / 3 = 92.2.
TEST_F(Receipts, RawMaterialAverageKeepsItsDecimals)
{
  Order(1, 21);
  Order(2, 22);
  struct Case { int Line, Order; const char* Price; const char* Average; };
  const Case Cases[] = {{1, 1, "92.1", "92.1"}, {2, 1, "92.3", "92.2"}, {3, 2, "92.2", "92.2"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Line);
    Line(C.Line, C.Order, 110, "1", C.Price);
    ASSERT_TRUE(PostReceiptLine(DataModule6->ADO_DB, C.Line).Written);
    EXPECT_EQ(Query(std::string("select price::text from stk_stocks.stock where id_ii = 110 and price <> ") +
                    C.Average),
              "")
      << Query("select price::text from stk_stocks.stock where id_ii = 110");
    EXPECT_EQ(Query(std::string("select (cost_price = ") + C.Average +
                    ")::int from cmn_inventory_items.inventory_items where id = 110"),
              "1;")
      << Query("select cost_price::text from cmn_inventory_items.inventory_items where id = 110");
  }
}

// A double click on a posted line, a second client that posts the same
// line on its own connection (with the first client's list still showing
// it unposted), and two clients at the same moment: the stock moves once.
TEST_F(Receipts, PostingTwiceChangesTheStockOnce)
{
  Order(1, 21);
  Line(1, 1, 101, "10", "22");
  Line(2, 1, 101, "10", "22");
  ShowLines(1);
  Post(1);
  Post(1);
  // (400 + 220) / 50
  EXPECT_EQ(Stock(101), "21,40,12.4;22,10,12.4;");

  TADOConnection Second(nullptr);
  Second.SetLoginPrompt(false);
  Second.SetConnectionString(DataModule6->ADO_DB->ConnectionString());
  Second.Open();
  EXPECT_FALSE(PostReceiptLine(&Second, 1).Written);
  EXPECT_TRUE(PostReceiptLine(&Second, 2).Written);
  // (620 + 220) / 60
  EXPECT_EQ(Stock(101), "21,50,14;22,10,14;");
  // The list still shows it unposted: the post is refused as the row no
  // longer stands as shown, and the list is read again.
  Post(2);
  EXPECT_EQ(Stock(101), "21,50,14;22,10,14;");
  EXPECT_EQ(Std(Form38->spec_in->FieldByName(QStringLiteral("plus"))->AsString()), "ok");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Пока окно было открыто, другой пользователь изменил или удалил эту запись. "
                                "Ничего не записано; список прочитан заново.");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");

  Line(3, 1, 101, "40", "14");
  std::atomic<int> Ready = 0;
  bool Written[2] = {};
  std::vector<std::thread> Clients;
  TADOConnection* Connections[2] = {&Second, DataModule6->ADO_DB};
  for (int I = 0; I < 2; ++I)
    Clients.emplace_back([&, I] {
      ++Ready;
      while (Ready < 2) {
      }
      Written[I] = PostReceiptLine(Connections[I], 3).Written;
    });
  for (std::thread& T : Clients)
    T.join();
  EXPECT_EQ(Written[0] + Written[1], 1);
  EXPECT_EQ(Stock(101), "21,90,14;22,10,14;");
}

// The server refuses the last statement of a post: nothing of it stays, the
// user is told once, and the retry posts the line once.
TEST_F(Receipts, RetryAfterARefusedStatementPostsOnce)
{
  Order(1, 22);
  Line(1, 1, 101, "10", "15");
  {
    testsupport::OdbcSession Db;
    Db.Exec("create function public.refuse_cost() returns trigger language plpgsql as $$ begin "
            "raise exception 'Справочник ТМЦ заблокирован'; end $$");
    Db.Exec("create trigger refuse_cost before update on cmn_inventory_items.inventory_items "
            "for each row when (new.cost_price is distinct from old.cost_price) execute function public.refuse_cost()");
  }
  ShowLines(1);
  Post(1);
  EXPECT_EQ(Stock(101), "21,30,10;22,10,10;");
  EXPECT_EQ(Posted(1), "0;");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Строка не принята на склад, ничего не записано.\n"));
  EXPECT_NE(Std(Boxes[0].Text).find("Справочник ТМЦ заблокирован"), std::string::npos);
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  {
    testsupport::OdbcSession Db;
    Db.Exec("drop trigger refuse_cost on cmn_inventory_items.inventory_items");
  }
  Post(1);
  Post(1);
  // (400 + 150) / 50
  EXPECT_EQ(Stock(101), "21,30,11;22,20,11;");
  EXPECT_EQ(Posted(1), "1;");
}

// The order is made in its header dialog (the warehouse and the supplier
// picked in the lookup boxes), a line is entered in the line dialog, two
// purchase lines are taken over from a multi-selection, and the lines are
// posted.
TEST_F(Receipts, OrderEnteredTakenFromPurchasesAndPosted)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, d_in) values (50, 1, '2025-03-01')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(60, 101, 10, 50, 12.5, 1), (61, 102, 2, 50, 60, 1), (62, 103, 3, 50, 8, 1), (63, 101, 1, 50, 9, 0)");
  }
  TADOQuery* Orders = DataModule6->stock_in;
  Orders->Open();
  bool Ran = false;
  WhenActive(Form39, [&] {
    Ran = true;
    Form39->Button1->Click();   // nothing chosen
    EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral("Все поля должны быть заполнены!")});
    EXPECT_TRUE(Form39->Showing());
    Form39->DateTimePicker1->SetDate(EncodeDate(2025, 5, 3));
    Form39->Edit2->SetText(QStringLiteral("4711"));
    Form39->cb_jur_person->SetKeyValue(1);
    Form39->cb_department->SetKeyValue(22);
    Form39->Button1->Click();
  });
  Form37->Button1Click(nullptr);
  ASSERT_TRUE(Ran);
  EXPECT_EQ(Query("select date_in, id_accomp_doc, id_jur_pers, id_department from stk_stocks.stock_in"),
            "2025-05-03,4711,1,22;");
  ASSERT_EQ(Orders->RecordCount(), 1);
  const int OrderId = Orders->FieldByName(QStringLiteral("id"))->AsInteger();

  Ran = false;
  WhenActive(Form38, [&] {
    Ran = true;
    WhenActive(Form40, [&] {
      // The item is picked from the catalogue: blanks are not offered.
      WhenActive(FormByName("Form3"), [&] {
        TADOQuery* Items = DataModule6->inventory_items;
        EXPECT_FALSE(Items->Locate(QStringLiteral("id"), 103, {}));
        ASSERT_TRUE(Items->Locate(QStringLiteral("id"), 101, {}));
        OwnedComponent<TButton>(FormByName("Form3"), "Button2")->Click();
      });
      Form40->Button5->Click();
      EXPECT_EQ(Std(Form40->Edit2->Text()), "Лист");
      EXPECT_EQ(Form40->ItemId, 101);
      EXPECT_EQ(Std(Form40->Label5->Caption()), "кг");
      Form40->Edit3->SetText(QStringLiteral("10"));
      Form40->Edit4->SetText(QStringLiteral("16,5"));
      Form40->Button1->Click();
    });
    Form38->Button1Click(nullptr);
    WhenActive(Form65, [&] {
      TADOQuery* Purchases = Form65->purchase_spec;
      EXPECT_EQ(Purchases->RecordCount(), 3);
      for (int Id : {60, 62}) {
        ASSERT_TRUE(Purchases->Locate(QStringLiteral("id"), Id, {}));
        Form65->DBGridEh1->SelectedRows()->SetCurrentRowSelected(true);
      }
      Form65->Button2->Click();
    });
    Form38->Button6Click(nullptr);
    EXPECT_EQ(Form38->spec_in->RecordCount(), 3);
    for (int Item : {101, 103}) {
      Form38->spec_in->First();
      while (!Form38->spec_in->Eof()) {
        if (Form38->spec_in->FieldByName(QStringLiteral("id_gds"))->AsInteger() == Item &&
            Std(Form38->spec_in->FieldByName(QStringLiteral("plus"))->AsString()) == "no")
          Form38->DBGridEh1DblClick(nullptr);
        Form38->spec_in->Next();
      }
    }
    Form38->Button4->Click();
  });
  Form37->DBGridEh1DblClick(nullptr);
  ASSERT_TRUE(Ran);
  EXPECT_EQ(Query("select id_gds, id_msm, cnt_gds::float8, price::float8, accept::int from stk_stocks.spec_in "
                  "where id_stock_in = " + std::to_string(OrderId) + " order by id_gds, price"),
            "101,1,10,12.5,1;101,1,10,16.5,1;103,4,3,8,1;");
  EXPECT_EQ(Query("select id, state from stk_purchase.purchase_spec order by id"), "60,2;61,1;62,2;63,0;");
  // Sheet: (400 + 125 + 165) / 60; blank: (5 x 7 + 3 x 8) / 8
  EXPECT_EQ(Stock(101), "21,30,11.5;22,30,11.5;");
  EXPECT_EQ(Stock(103), "21,5,7.375;22,3,7.375;");
  EXPECT_EQ(CostPrice(103), "7.375;");
}

// A purchase line taken into a receipt is "На складе" only while its
// receipt line stands: deleting the unposted line, or its whole order, gives
// it back to "Закупка", where it is offered to take again. A posted line
// keeps its purchase received.
TEST_F(Receipts, PurchaseLineComesBackWhenItsReceiptLineIsDeleted)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, d_in) values (50, 1, '2025-03-01')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(60, 101, 6, 50, 29, 1), (61, 102, 2, 50, 60, 1), (62, 103, 3, 50, 8, 1)");
  }
  Order(1, 21);
  Order(2, 22);
  auto Take = [](int OrderId, std::initializer_list<int> Ids) {
    ShowLines(OrderId);
    TADOQuery* Purchases = Form65->purchase_spec;
    Purchases->Close();
    Purchases->Open();
    Form65->DBGridEh1->SelectedRows()->Clear();
    for (int Id : Ids) {
      ASSERT_TRUE(Purchases->Locate(QStringLiteral("id"), Id, {})) << Id;
      Form65->DBGridEh1->SelectedRows()->SetCurrentRowSelected(true);
    }
    Form65->Button2Click(nullptr);
    Purchases->Close();
  };
  Take(1, {60, 62});
  Take(2, {61});
  const char* const States = "select id, state from stk_purchase.purchase_spec order by id";
  EXPECT_EQ(Query(States), "60,2;61,2;62,2;");

  // The unposted line of purchase 60 deleted from order 1; 62's posted.
  ShowLines(1);
  ASSERT_TRUE(Form38->spec_in->Locate(QStringLiteral("id_gds"), 103, {}));
  Form38->DBGridEh1DblClick(Form38->DBGridEh1);
  ASSERT_TRUE(Form38->spec_in->Locate(QStringLiteral("id_gds"), 101, {}));
  Form38->Button3Click(nullptr);
  EXPECT_EQ(Query("select id_gds, accept::int from stk_stocks.spec_in order by id"), "103,1;102,0;");
  EXPECT_EQ(Query(States), "60,1;61,2;62,2;");

  // Order 2 deleted with its line: purchase 61 comes back too.
  TADOQuery* Orders = DataModule6->stock_in;
  Orders->Open();
  ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), 2, {}));
  Form37->Button3Click(nullptr);
  EXPECT_EQ(Query("select id from stk_stocks.stock_in order by id"), "1;");
  EXPECT_EQ(Query(States), "60,1;61,1;62,2;");
  Form65->purchase_spec->Open();
  EXPECT_EQ(Form65->purchase_spec->RecordCount(), 2) << "both are offered to take again";
  Form65->purchase_spec->Close();
}

// The link breaks after the server received COMMIT of a posting: the client
// says the outcome is unknown (not "nothing written"), its list shows the
// line as the server has it (posted), and posting it again moves no stock.
TEST_F(Receipts, LinkLostWithTheCommitIsToldAsUnknown)
{
  CommitCutRelay Relay;
  TADOConnection* Db = DataModule6->ADO_DB;
  const String Direct = Db->ConnectionString();
  ConnectThrough(Db, Relay);
  Order(1, 22);
  Line(1, 1, 101, "6", "29");
  ShowLines(1);
  Relay.CutAtNextCommit();
  Post(1);
  EXPECT_TRUE(Relay.Cut());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Связь с сервером прервалась, когда запись уже ушла на сервер: "
                                              "записано ли, узнать не удалось."))
    << Std(Boxes[0].Text);
  EXPECT_EQ(Std(Boxes[0].Caption), "Внимание");
  // Written once: warehouse 22 holds 10 + 6.
  EXPECT_EQ(Posted(1), "1;");
  const char* const Counts = "select id_stock, count::float8 from stk_stocks.stock where id_ii = 101 order by id_stock";
  EXPECT_EQ(Query(Counts), "21,30;22,16;");
  ASSERT_TRUE(Form38->spec_in->Active());
  EXPECT_EQ(Std(Form38->spec_in->FieldByName(QStringLiteral("plus"))->AsString()), "ok");
  Post(1);
  EXPECT_TRUE(PostReceiptLine(Db, 1).Stop == TReserveOutcome::Refused);
  EXPECT_EQ(Query(Counts), "21,30;22,16;");
  EXPECT_EQ(Boxes.size(), 1u);
  Db->Close();
  Db->SetConnectionString(Direct);
}

// Outside the document actions too ("Очистить базу" here): a COMMIT whose
// answer is lost is told as unknown by the program's one error box, never
// as "nothing written".
TEST_F(Receipts, CleanOutWithItsCommitCutIsToldAsUnknown)
{
  Order(1, 22);
  CommitCutRelay Relay;
  TADOConnection* Db = DataModule6->ADO_DB;
  const String Direct = Db->ConnectionString();
  ConnectThrough(Db, Relay);
  SignedInUser.Rights.CleanOut = true;
  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  Relay.CutAtNextCommit();
  bool Unknown = false;
  try {
    Form1->N28Click(Form1->N28);
  } catch (Exception& E) {
    Unknown = dynamic_cast<ECommitOutcomeUnknown*>(&E) != nullptr;
    ShowAppException(nullptr, E);
  }
  EXPECT_TRUE(Relay.Cut());
  EXPECT_TRUE(Unknown);
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_TRUE(Std(Boxes[1].Text).starts_with("Связь с сервером прервалась, когда запись уже ушла на сервер: "
                                              "записано ли, узнать не удалось. Откройте список заново"))
    << Std(Boxes[1].Text);
  EXPECT_EQ(Std(Boxes[1].Text).find("не записаны"), std::string::npos);
  EXPECT_EQ(Std(Boxes[1].Caption), "Внимание");
  // The server has it.
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock_in"), "0;");
  SignedInUser.Rights.CleanOut = false;
  Db->Close();
  Db->SetConnectionString(Direct);
}

// An order with a posted line cannot be deleted; one without is deleted
// with its lines after the question, and the list stays on its row.
TEST_F(Receipts, OrderWithPostedLinesIsNotDeleted)
{
  Order(1, 21);
  Order(2, 21);
  Order(3, 22);
  Line(1, 1, 101, "1", "10");
  Line(2, 2, 101, "1", "10");
  ShowLines(1);
  Post(1);
  TADOQuery* Orders = DataModule6->stock_in;
  Orders->Open();
  Orders->SetSort(QStringLiteral("id ASC"));
  ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), 1, {}));
  Form37->Button3Click(nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "У ордера есть принятые строки спецификации!\nУдаление невозможно.");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock_in"), "3;");

  Boxes.clear();
  ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), 2, {}));
  Form37->Button3Click(nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Удалить ордер (будут удалены все строки спецификации)?");
  EXPECT_EQ(Query("select id from stk_stocks.stock_in order by id"), "1;3;");
  EXPECT_EQ(Query("select id from stk_stocks.spec_in"), "1;");
  EXPECT_EQ(Orders->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

// The background of a grid row away from its text, in a picture of the grid.
QColor RowBackground(const QImage& Picture, TDBGridEh* Grid, Integer Row)
{
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(0), Row);
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - Grid->Widget()->mapToGlobal(QPoint(0, 0));
  return Picture.pixelColor(R.Right - 3 + Frame.x(), (R.Top + R.Bottom) / 2 + Frame.y());
}

// An unposted line is drawn pale pink, a posted one in the grid's own
// white; the order list marks the order that still has unposted lines.
TEST_F(Receipts, UnpostedLinesAndOrdersArePink)
{
  Order(1, 21);
  Order(2, 21);
  Line(1, 1, 102, "1", "50");   // "Краска синяя", first by name
  Line(2, 1, 101, "1", "10");
  Line(3, 2, 101, "1", "10");
  ShowLines(2);
  Post(3);
  ShowLines(1);
  Post(2);
  const QColor Pink(0xFF, 0xEE, 0xEE), White(255, 255, 255);
  QImage OnLast, OnFirst;
  WhenActive(Form38, [&] {
    Form38->spec_in->Last();
    Application->ProcessMessages();
    OnLast = Form38->DBGridEh1->Widget()->grab().toImage();
    Form38->spec_in->First();
    Application->ProcessMessages();
    OnFirst = Form38->DBGridEh1->Widget()->grab().toImage();
    Form38->Button4->Click();
  });
  Form38->ShowModal();
  ASSERT_FALSE(OnLast.isNull());
  OnLast.save(OutputPath(QStringLiteral("app_receipt_lines.png")), "PNG");
  EXPECT_EQ(RowBackground(OnLast, Form38->DBGridEh1, 1), Pink);
  EXPECT_EQ(RowBackground(OnFirst, Form38->DBGridEh1, 2), White);

  TADOQuery* Orders = DataModule6->stock_in;
  Orders->Open();
  Orders->SetSort(QStringLiteral("id ASC"));
  QImage Orders2;
  WhenActive(Form37, [&] {
    Orders->Last();
    Application->ProcessMessages();
    Orders2 = Form37->DBGridEh1->Widget()->grab().toImage();
    Form37->Button4->Click();
  });
  Form37->ShowModal();
  ASSERT_FALSE(Orders2.isNull());
  Orders2.save(OutputPath(QStringLiteral("app_receipt_orders.png")), "PNG");
  EXPECT_EQ(RowBackground(Orders2, Form37->DBGridEh1, 1), Pink);
}

// The number boxes let through what a number needs; a pasted text that is
// no number, an empty box or a quantity of 0 is refused with a message and
// the dialog keeps what was typed. The document number takes digits only.
TEST_F(Receipts, DialogsRefuseBadInput)
{
  struct KeyCase { QChar Key; bool Line; bool Header; };
  const KeyCase Keys[] = {{u'7', true, true}, {u',', true, false}, {u'.', true, false}, {QChar(8), true, true},
                          {u'a', false, false}, {u'-', true, false},  {u' ', true, false}};
  for (const KeyCase& K : Keys) {
    QChar Line = K.Key, Header = K.Key;
    Form40->Edit3KeyPress(nullptr, Line);
    Form39->Edit1KeyPress(nullptr, Header);
    EXPECT_EQ(Line != QChar(0), K.Line) << int(K.Key.unicode());
    EXPECT_EQ(Header != QChar(0), K.Header) << int(K.Key.unicode());
  }
  Order(1, 21);
  ShowLines(1);
  struct Case { const char* Count; const char* Price; bool Item; const char* Message; };
  const Case Cases[] = {
    {"", "5", true, "Все поля должны быть заполнены!"},
    {"5", "5", false, "Все поля должны быть заполнены!"},
    {"1,2,3", "5", true, "В поле \"Количество\" должно быть число, а введено \"1,2,3\"."},
    {"5", "abc", true, "В поле \"Цена\" должно быть число, а введено \"abc\"."},
    {"0", "5", true, "Количество не может быть 0!"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Count);
    Boxes.clear();
    WhenActive(Form40, [&] {
      Form40->Edit2->SetText(C.Item ? QStringLiteral("Лист") : String());
      Form40->ItemId = C.Item ? 101 : 0;
      Form40->Edit3->SetText(QString::fromUtf8(C.Count));
      Form40->Edit4->SetText(QString::fromUtf8(C.Price));
      Form40->Button1->Click();
      EXPECT_TRUE(Form40->Showing());
      EXPECT_EQ(Std(Form40->Edit3->Text()), C.Count);
      Form40->Button2->Click();
    });
    Form40->SetTag(1);
    Form40->ShowModal();
    EXPECT_EQ(BoxTexts(), std::vector<String>{QString::fromUtf8(C.Message)});
  }
  EXPECT_EQ(Query("select count(*) from stk_stocks.spec_in"), "0;");
}

// From the opening sort by date descending, the date title toggles and
// the supplier title keeps one order.
TEST_F(Receipts, TitleClicksSortTheOrders)
{
  struct Case { int Column; const char* Before; const char* After; };
  const Case Cases[] = {
    {0, "date_in DESC", "date_in, id ASC"},
    {0, "date_in, id ASC", "date_in DESC, id ASC"},
    {1, "date_in DESC, id ASC", "id ASC"},
    {1, "id ASC", "id DESC"},
    {3, "id DESC", "jp_caption ASC, date_in DESC"},
    {3, "jp_caption ASC, date_in DESC", "jp_caption ASC, date_in DESC"},
    {4, "date_in, id ASC", "dep_caption, date_in DESC"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(Std(ReceiptOrderSort(C.Column, QString::fromUtf8(C.Before))), C.After) << C.Before;
}

}  // namespace
