// ProductionTest.cpp: current production and production's side of the
// requests: the open work per product with the reserve form behind it, the
// "Все" box, and "Очистить работы" on a line with shift records on two
// days, asked first, refused for a received line, and all or nothing when
// the server refuses a statement half way.
#include "tests/app/BooksTestSupport.h"
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit3.h"
#include "app/Unit4.h"
#include "app/Unit6.h"
#include "app/documents/Unit45.h"
#include "app/documents/Unit46.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit55.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screenshot.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

using namespace apptest;

class Production : public DocumentsTest {
protected:
  // The production side of the requests and the shift log's "Заявки".
  const char* Login() const override { return "tehnolog"; }
  static void Menu(const char* Item) { OwnedComponent<TMenuItem>(Form1, Item)->Click(); }
  // A click of the mouse in the middle of a shown control.
  static void ClickControl(TWinControl* Control)
  {
    QWidget* W = Control->Widget();
    ASSERT_NE(W, nullptr);
    const QPointF At(W->width() / 2.0, W->height() / 2.0);
    for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent E(Type, At, W->mapToGlobal(At), Qt::LeftButton,
                    Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(W, &E);
    }
  }
};

// Line 1 of product 110 in production: issued from warehouse 21, three
// pieces cut on 3 April (shift 1, 8 hours) and two painted on 4 April
// (shift 2, 6 hours), the stock and the time sheet as the shift save left
// them.
void SeedLineInProduction(testsupport::OdbcSession& Db)
{
  AddLine(Db, 1, 1, 110, "10", 102);
  Db.Exec("update mnf_app.app_spec set state = 2, accept = true, done = 2 where id = 1");
  Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (90, 'РЕЗКА')");
  Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, "
          "orderby) select 901, 90, 1, 5, 110, 1, 1 union all select 902, ot.id, 0, 3, 110, 1, 2 "
          "from mnf_operation.operation_type ot where ot.s_caption = 'ПОКРАСКА'");
  Db.Exec("insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby) values "
          "(1, 1, 901, 3, 10, 1), (1, 1, 902, 2, 10, 2)");
  Db.Exec("insert into stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, accept, id_app_doc, id_app_spec, "
          "cnt_used) values (101, 21, 20, 10, true, 1, 1, 6), (102, 21, 1, 50, true, 1, 1, 0.2)");
  Db.Exec("update stk_stocks.stock set count = 24, reserve = 19 where id = 1");
  Db.Exec("update stk_stocks.stock set count = 3.8, reserve = 0.8 where id = 3");
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time, id_doc, id_doc_item, "
          "id_gds_use, f_gds_qty_use, f_cons_qty_use) values ('2025-04-03', 1, 110, 901, 1, 5, 3, 8, 1, 1, 101, 6, 0), "
          "('2025-04-04', 2, 110, 902, 1, 3, 2, 6, 1, 1, 101, 0, 0.2)");
  Db.Exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d3, d4) values "
          "(1, 1, 4, 2025, 8, 0), (1, 2, 4, 2025, 0, 6)");
}

const char* const LineBefore = "2,2;";
const char* const StockBefore = "24,19;10,0;3.8,0.8;1,1;5,0;";
const char* const SheetBefore = "1,1,8,0;1,2,0,6;";

std::string LineNow() { return Query("select done::float8, state from mnf_app.app_spec where id = 1"); }
std::string StockNow() { return Query("select count::float8, reserve::float8 from stk_stocks.stock order by id"); }
std::string SheetNow() { return Query("select w_id, smena, d3, d4 from accounts_dep.h_tabel order by smena"); }
std::string OperationsNow()
{
  return Query("select operation_id, done::float8 from mnf_proc_tech.tp_operation where app_spec_id = 1 "
               "order by operation_id");
}
std::string RecordsNow() { return Query("select count(*) from accounts_dep.smena where id_doc_item = 1"); }

class ClearWork : public Production {
protected:
  void SetUp() override
  {
    Production::SetUp();
    testsupport::OdbcSession Db;
    SeedLineInProduction(Db);
  }
  // "Очистить работы" on line 1, as the shift log shows the list.
  void Clear()
  {
    Form55->Button1->SetVisible(true);
    Form55->app_spec->Open();
    ASSERT_TRUE(Form55->app_spec->Locate(QStringLiteral("id"), 1, {}));
    Form55->Button1->Click();
    Form55->app_spec->Close();
    Form55->Button1->SetVisible(false);
  }
  void ExpectUnchanged()
  {
    EXPECT_EQ(LineNow(), LineBefore);
    EXPECT_EQ(StockNow(), StockBefore);
    EXPECT_EQ(SheetNow(), SheetBefore);
    EXPECT_EQ(OperationsNow(), "901,3;902,2;");
    EXPECT_EQ(RecordsNow(), "2;");
  }
};

// The line starts again from nothing done; only what its records used
// returns, to the warehouse row it was issued from; each record's hours
// leave its own day of its own shift.
TEST_F(ClearWork, GivesBackWhatTheRecordsUsed)
{
  Answer = [](const TMessageBoxRequest&) { return IDNO; };
  Clear();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Caption), "Внимание");
  EXPECT_TRUE(Boxes[0].Flags & MB_YESNO);
  ExpectUnchanged();

  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  Clear();
  EXPECT_EQ(Boxes.size(), 2u) << "one question, no other message";
  EXPECT_EQ(LineNow(), "0,2;");
  EXPECT_EQ(OperationsNow(), "901,0;902,0;");
  // 3 pieces cut took 6 of sheet, 2 painted took 0.2 of paint; warehouse 22
  // and the other paint row keep theirs.
  EXPECT_EQ(StockNow(), "30,25;10,0;4,1;1,1;5,0;");
  EXPECT_EQ(SheetNow(), "1,1,0,0;1,2,0,0;");
  EXPECT_EQ(RecordsNow(), "0;");
}

TEST_F(ClearWork, ReceivedLineIsRefused)
{
  testsupport::OdbcSession Db;
  Db.Exec("update mnf_app.app_spec set accept_stock = 2 where id = 1");
  Clear();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Продукция строки уже принята на склад: работы по строке не очищены.");
  ExpectUnchanged();
}

// The server refuses the stock statement, the third that writes: the line
// and its operations stay as they were, and one message says so.
TEST_F(ClearWork, RefusedStatementLeavesNothingWritten)
{
  testsupport::OdbcSession Db;
  Db.Exec("create function public.refuse_stock() returns trigger language plpgsql as $$ begin "
          "raise exception 'Склад закрыт на инвентаризацию'; end $$");
  Db.Exec("create trigger refuse_stock before update on stk_stocks.stock "
          "for each row execute function public.refuse_stock()");
  Clear();
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_TRUE(Std(Boxes[1].Text).starts_with("Работы по строке не очищены, ничего не записано.\n"));
  EXPECT_NE(Std(Boxes[1].Text).find("Склад закрыт на инвентаризацию"), std::string::npos);
  ExpectUnchanged();
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
}

// Only what a line has is cleared. A line new or only reserved has no work:
// it stays where it was, with its reserve, and can still be issued. A line
// made and accepted for receipt goes back into production without its
// acceptance and the work cost of the records deleted.
TEST_F(ClearWork, EachLineStateKeepsWhatItHas)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 2, 1, 110, "2", 0);
    AddLine(Db, 3, 2, 110, "1", 0);
  }
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 2).Outcome, TReserveOutcome::Reserved);
  const std::string Stock = StockNow();
  const char* const LineSql = "select state, accept::int, done::float8, accept_stock, job_price::float8 "
                              "from mnf_app.app_spec where id = ";
  struct Case {
    const char* What;
    int Line;
    const char* Before;   // run on the line first
    bool Written;
    const char* After;
  };
  const Case Cases[] = {
    {"reserved, not issued", 2, "", false, "1,1,0,0,0;"},
    {"new", 3, "", false, "0,0,0,0,0;"},
    {"made and accepted for receipt", 1,
     "update mnf_app.app_spec set state = 3, done = 10, accept_stock = 1, job_price = 123 where id = 1", true,
     "2,1,0,0,0;"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    if (*C.Before)
      testsupport::OdbcSession().Exec(C.Before);
    const TDocumentRun Run = ClearLineWork(DataModule6->ADO_DB, C.Line);
    EXPECT_EQ(Run.Written, C.Written) << Std(Run.Shown.Text);
    if (!C.Written) {
      EXPECT_EQ(Std(Run.Shown.Text), "Строка ещё не отпущена в производство: очищать нечего.");
      EXPECT_EQ(StockNow(), Stock) << "the reserve stays with its line";
    }
    EXPECT_EQ(Query(LineSql + std::to_string(C.Line)), C.After);
  }
  EXPECT_EQ(Query("select count(*) from mnf_proc_tech.tp_operation where app_spec_id in (2, 3)"), "0;");
  // Line 1 gave back what its records used; line 2 keeps its 4 of sheet
  // reserved in warehouse 22.
  EXPECT_EQ(StockNow(), "30,25;10,4;4,1;1,1;5,0;");
  // The reserved line is still issued as any other.
  const std::string Issue =
    testsupport::OdbcSession().Scalar("select min(id) from stk_stocks.spec_out where id_app_spec = 2").value_or("0");
  const TDocumentRun Issued = IssueToProduction(DataModule6->ADO_DB, std::stoi(Issue));
  EXPECT_TRUE(Issued.Written) << Std(Issued.Shown.Text);
  EXPECT_EQ(Query("select operation_id from mnf_proc_tech.tp_operation where app_spec_id = 2 order by orderby"),
            "901;902;");
}

// Each demo login signed in for real, its rights tried through the forms'
// own handlers, whatever the menus hide: only who may change the shift log
// clears a line's work, only who keeps the books changes routes reached
// from a picker, and only the approvers are offered the clean-out the
// server lets them run.
TEST_F(ClearWork, RightsHoldInTheFormsOfEachLogin)
{
  struct Account {
    const char* Login;
    const char* Password;
    bool ShiftEdit, Books, CleanOut;
  };
  const Account Accounts[] = {
    {"kladov", "kladov2025", false, false, false}, {"econom", "econom2025", false, false, false},
    {"tehnolog", "tehnolog2025", true, true, false}, {"master", "master2025", true, true, true},
    {"sys", "sys2025", true, true, true},
  };
  const String Refused = QStringLiteral("Недостаточно прав для этого действия.");
  for (const Account& A : Accounts) {
    SCOPED_TRACE(A.Login);
    StartClient();
    Form23->Edit1->SetText(QString::fromLatin1(A.Login));
    Form23->Edit2->SetText(QString::fromLatin1(A.Password));
    bool Ran = false;
    Later([&] {
      Ran = true;
      Boxes.clear();
      Answer = [](const TMessageBoxRequest&) { return IDNO; };
      EXPECT_EQ(Form1->N28->Visible(), A.CleanOut);
      Form1->N28Click(Form1->N28);
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0].Text == Refused, !A.CleanOut) << Std(Boxes[0].Text);

      // "Заявки" of the shift log, then "Очистить работы" on line 1.
      Boxes.clear();
      Answer = [](const TMessageBoxRequest&) { return IDYES; };
      bool Shown = false;
      WhenActive(Form55, [&] {
        Shown = true;
        EXPECT_EQ(Form55->Button1->Visible(), A.ShiftEdit);
        ASSERT_TRUE(Form55->app_spec->Locate(QStringLiteral("id"), 1, {}));
        Form55->Button1Click(Form55->Button1);
        Form55->Button4->Click();
      });
      Form45->Button7Click(Form45->Button7);
      EXPECT_TRUE(Shown);
      EXPECT_EQ(RecordsNow(), A.ShiftEdit ? "0;" : "2;");
      if (!A.ShiftEdit) {
        EXPECT_EQ(BoxTexts(), std::vector<String>{Refused});
      }

      // The routes list as the catalogue picker opens it.
      Boxes.clear();
      Form4->SetTag(2);
      Form4->FormShow(Form4);
      for (TButton* Edit : {Form4->Button1, Form4->Button2, Form4->Button3})
        EXPECT_EQ(Edit->Enabled(), A.Books) << Std(Edit->Caption());
      Form3->FormShow(Form3);
      EXPECT_EQ(Form3->Button1->Enabled(), A.Books);
      EXPECT_EQ(Form3->Button3->Enabled(), A.Books);
      if (!A.Books) {
        DataModule6->proc_tech->Open();
        Form4->Button3Click(Form4->Button3);
        Form4->Button1Click(Form4->Button1);
        Form3->Button3Click(Form3->Button3);
        EXPECT_EQ(BoxTexts(), std::vector<String>(3, Refused));
        DataModule6->proc_tech->Close();
        EXPECT_EQ(Query("select count(*) from mnf_proc_tech.proc_tech"), "4;");
      }
      Form4->SetTag(0);
      Form1->Close();
    });
    Form23->Button1->Click();
    EXPECT_TRUE(Ran);
  }
}

// The list opens with the open lines only; "Все" shows every line, and the
// box is applied again whenever the form becomes active.
TEST_F(Production, AllBoxShowsFinishedLines)
{
  testsupport::OdbcSession Db;
  AddLine(Db, 1, 1, 110, "10", 0);
  AddLine(Db, 2, 2, 110, "4", 0);
  Db.Exec("update mnf_app.app_spec set done = 4, state = 3 where id = 2");
  bool Ran = false;
  SignIn([&] {
    WhenActive(Form55, [&] {
      Ran = true;
      EXPECT_FALSE(Form55->Button1->Visible()) << "only the shift log offers it";
      EXPECT_EQ(Form55->app_spec->RecordCount(), 1);
      ClickControl(Form55->CheckBox1);
      EXPECT_TRUE(Form55->CheckBox1->Checked());
      EXPECT_EQ(Form55->app_spec->RecordCount(), 2);
      Form55->CheckBox1->SetChecked(false);   // no click: the list stays
      EXPECT_EQ(Form55->app_spec->RecordCount(), 2);
      Form55->FormActivate(Form55);
      EXPECT_EQ(Form55->app_spec->RecordCount(), 1);
      EXPECT_TRUE(SaveScreenshot(Form55, OutputPath(QStringLiteral("app_production_requests.png"))));
      Form55->Button4->Click();
    });
    Menu("N26");
  });
  EXPECT_TRUE(Ran);
  EXPECT_FALSE(Form55->app_spec->Active());
}

// Current production lists the products with pieces still to make; a
// double click on one opens the reserve form on that product's lines,
// where "Резерв" reserves the current line.
TEST_F(Production, CurrentProductionOpensTheReserveForm)
{
  testsupport::OdbcSession Db;
  AddLine(Db, 1, 1, 110, "10", 102);
  AddLine(Db, 2, 2, 112, "3", 0);
  Db.Exec("update mnf_app.app_spec set done = 3 where id = 2");
  bool Ran = false, Reserved = false;
  SignIn([&] {
    WhenActive(Form46, [&] {
      Ran = true;
      TADOQuery* Products = Form46->app_spec;
      EXPECT_EQ(Products->RecordCount(), 1) << "product 112 has nothing left to make";
      EXPECT_EQ(Std(Products->FieldByName(QStringLiteral("ii_s_caption"))->AsString()), "Изделие А");
      EXPECT_EQ(Products->FieldByName(QStringLiteral("gds_need"))->AsFloat(), 20.0);
      EXPECT_EQ(Products->FieldByName(QStringLiteral("stk_gds"))->AsFloat(), 40.0);
      Form46->Button1->Click();   // the default button has no command
      EXPECT_TRUE(Boxes.empty());
      WhenActive(Form48, [&] {
        Reserved = true;
        TADOQuery* Lines = DataModule6->app_spec;
        EXPECT_TRUE(Lines->Active());
        EXPECT_EQ(Lines->RecordCount(), 1);
        EXPECT_EQ(Std(Form48->DBEditEh1->Text()), "Изделие А");
        EXPECT_EQ(Std(Form48->DBEditEh2->Text()), "Лист");
        EXPECT_EQ(Lines->FieldByName(QStringLiteral("stk_gds"))->AsFloat(), 35.0) << "free stock";
        Form48->Button1->Click();
        EXPECT_EQ(Std(Lines->FieldByName(QStringLiteral("yesno"))->AsString()), "Да");
        Form48->Button1->Click();
        EXPECT_EQ(Std(Boxes.back().Text), "Позиция уже в работе!");
        EXPECT_TRUE(SaveScreenshot(Form48, OutputPath(QStringLiteral("app_reserve.png"))));
        Form48->Button4->Click();
      });
      DoubleClickGridCell(Form46->DBGridEh1, 0, 1);
      EXPECT_FALSE(DataModule6->app_spec->Active());
      Form46->Button4->Click();
    });
    Menu("N25");
  });
  EXPECT_TRUE(Ran);
  EXPECT_TRUE(Reserved);
  EXPECT_EQ(Query("select accept::int, state from mnf_app.app_spec where id = 1"), "1,1;");
  EXPECT_EQ(Query("select id_stock_out, cnt_gds::float8 from stk_stocks.spec_out order by id"), "21,20;21,1;");
}

TEST_F(Production, DoubleClickOnAnEmptyListDoesNothing)
{
  Form46->app_spec->Open();
  ASSERT_TRUE(Form46->app_spec->IsEmpty());
  Form46->DBGridEh1DblClick(nullptr);
  EXPECT_FALSE(DataModule6->app_spec->Active());
  Form46->app_spec->Close();
  Form55->app_spec->Open();
  Form55->DBGridEh1DblClick(nullptr);
  Form55->Button1Click(nullptr);
  Form55->app_spec->Close();
  EXPECT_TRUE(Boxes.empty());
}

}  // namespace
