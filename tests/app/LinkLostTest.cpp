// LinkLostTest.cpp: a clerk's write of one statement (a receipt order or
// request header, a receipt or request line, a purchase line's state) whose
// COMMIT reaches the server and whose answer is lost on the way back. The
// clerk is told the outcome is unknown, never "nothing written"; the list is
// read again and shows the server's rows; the dialog is gone, so a press
// of its button cannot write it again; a save repeated after the check
// writes nothing twice.
#include "tests/app/CommitCutRelay.h"
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit6.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit40.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit43.h"
#include "app/documents/Unit44.h"
#include "app/documents/Unit62.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <functional>
#include <string>

namespace {

using namespace apptest;

class LinkLost : public DocumentsTest {
protected:
  void SetUp() override
  {
    DocumentsTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values "
            "(1, '2025-05-01', '7', 1, 22)");
    Db.Exec("select setval(pg_get_serial_sequence('stk_stocks.stock_in', 'id'), 100)");
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, d_in) values (50, 1, '2025-03-01')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(60, 101, 10, 50, 12.5, 0)");
  }
  void TearDown() override
  {
    Link.Restore();
    DocumentsTest::TearDown();
  }
  // From here on the client talks to the server through the relay.
  void ThroughRelay()
  {
    Link.Through(DataModule6->ADO_DB, Relay);
  }
  // Presses Save in Dialog, shown by Open, with the link cut at its COMMIT;
  // answers whether the dialog closed itself.
  bool SaveCut(TCustomForm* Dialog, TButton* Save, TButton* Leave, const std::function<void()>& Type,
               const std::function<void()>& Open)
  {
    bool Closed = false;
    WhenActive(Dialog, [&] {
      Type();
      Relay.CutAtNextCommit();
      Save->Click();
      Closed = Dialog->ModalResult() != mrNone;
      if (!Closed)
        Leave->Click();
    });
    Open();
    return Closed;
  }
  void ExpectToldUnknown()
  {
    EXPECT_TRUE(Relay.Cut());
    ASSERT_EQ(Boxes.size(), 1u) << (Boxes.empty() ? std::string() : Std(Boxes.back().Text));
    EXPECT_EQ(Std(Boxes[0].Caption), "Внимание");
    EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Связь с сервером прервалась, когда запись уже ушла на сервер: "
                                                "записано ли, узнать не удалось. Список прочитан с сервера заново: "
                                                "проверьте по нему, что записано, прежде чем повторять."))
      << Std(Boxes[0].Text);
    EXPECT_EQ(Std(Boxes[0].Text).find("не записаны"), std::string::npos);
  }

  CommitCutRelay Relay;
  TRelayedLink Link;
};

// A new receipt order: written once; the order list read again shows it.
TEST_F(LinkLost, ReceiptOrderHeader)
{
  ThroughRelay();
  TADOQuery* Orders = DataModule6->stock_in;
  Orders->Open();
  const bool Closed = SaveCut(
    Form39, Form39->Button1, Form39->Button2,
    [] {
      Form39->DateTimePicker1->SetDate(EncodeDate(2025, 5, 3));
      Form39->Edit2->SetText(QStringLiteral("4711"));
      Form39->cb_jur_person->SetKeyValue(1);
      Form39->cb_department->SetKeyValue(21);
    },
    [] { Form37->Button1Click(nullptr); });
  EXPECT_TRUE(Closed);
  ExpectToldUnknown();
  EXPECT_EQ(Query("select id_accomp_doc, id_department from stk_stocks.stock_in order by id"), "7,22;4711,21;");
  ASSERT_TRUE(Orders->Active());
  EXPECT_EQ(Orders->RecordCount(), 2);
  Orders->Close();
}

// A new receipt line: written once, and the order's lines show it.
TEST_F(LinkLost, ReceiptLine)
{
  Form38->OrderId = 1;
  TADOQuery* Lines = Form38->spec_in;
  Lines->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(1);
  ThroughRelay();
  Lines->Open();
  const bool Closed = SaveCut(
    Form40, Form40->Button1, Form40->Button2,
    [] {
      Form40->Edit2->SetText(QStringLiteral("Лист"));
      Form40->ItemId = 101;
      Form40->MsmId = 0;
      Form40->Edit3->SetText(QStringLiteral("6"));
      Form40->Edit4->SetText(QStringLiteral("29"));
    },
    [] {
      Form40->SetTag(1);
      Form40->ShowModal();
    });
  EXPECT_TRUE(Closed);
  ExpectToldUnknown();
  EXPECT_EQ(Query("select id_gds, cnt_gds::float8, price::float8 from stk_stocks.spec_in"), "101,6,29;");
  ASSERT_TRUE(Lines->Active());
  EXPECT_EQ(Lines->RecordCount(), 1);
  Lines->Close();
}

// A new production request: written once; the request list shows it.
TEST_F(LinkLost, RequestHeader)
{
  ThroughRelay();
  TADOQuery* Requests = DataModule6->app_doc;
  Requests->Open();
  const Integer Before = Requests->RecordCount();
  const bool Closed = SaveCut(
    Form43, Form43->Button1, Form43->Button2,
    [] {
      Form43->PersonId = 1;
      Form43->ContractorId = 1;
      Form43->DateTimePicker1->SetDateTime(EncodeDate(2025, 3, 20));
      Form43->DateTimePicker2->SetDateTime(EncodeDate(2025, 3, 31));
    },
    [] { Form41->Button1Click(nullptr); });
  EXPECT_TRUE(Closed);
  ExpectToldUnknown();
  EXPECT_EQ(Query("select count(*) from mnf_app.app_doc where d_mnf = '2025-03-20'"), "1;");
  ASSERT_TRUE(Requests->Active());
  EXPECT_EQ(Requests->RecordCount(), Before + 1);
  Requests->Close();
}

// A new request line: written once; saved again after the check, it is
// refused as the line the request already has.
TEST_F(LinkLost, RequestLine)
{
  Form42->RequestId = 1;
  TADOQuery* Lines = Form42->app_spec;
  Lines->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(1);
  ThroughRelay();
  Lines->Open();
  auto Type = [] {
    Form44->Edit2->SetText(QStringLiteral("Изделие"));
    Form44->ItemId = 110;
    Form44->ItemNeedsRal = 0;
    Form44->MaterialId = 101;
    Form44->Edit3->SetText(QStringLiteral("3"));
    Form44->Edit1->SetText(QStringLiteral("500"));
  };
  auto Open = [] {
    Form44->SetTag(1);
    Form44->ShowModal();
  };
  EXPECT_TRUE(SaveCut(Form44, Form44->Button1, Form44->Button2, Type, Open));
  ExpectToldUnknown();
  const char* const Written = "110,3,500;";
  EXPECT_EQ(Query("select id_ii, cnt::float8, price::float8 from mnf_app.app_spec where id_app_doc = 1"), Written);
  ASSERT_TRUE(Lines->Active());
  EXPECT_EQ(Lines->RecordCount(), 1);

  Boxes.clear();
  bool Stayed = false;
  WhenActive(Form44, [&] {
    Type();
    Form44->Button1->Click();
    Stayed = Form44->ModalResult() == mrNone;
    Form44->Button2->Click();
  });
  Open();
  EXPECT_TRUE(Stayed);
  EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral("Такая позиция есть в спецификации!")});
  EXPECT_EQ(Query("select id_ii, cnt::float8, price::float8 from mnf_app.app_spec where id_app_doc = 1"), Written);
  Lines->Close();
}

// A purchase line moved on to "being bought": the list read again shows
// the state the server has, so the clerk does not toggle it back.
TEST_F(LinkLost, PurchaseLineState)
{
  Form62->PurchaseDocId = 50;
  TADOQuery* Lines = Form62->purchase_spec;
  Lines->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(50);
  ThroughRelay();
  Lines->Open();
  ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 60, {}));
  Relay.CutAtNextCommit();
  Form62->DBGridEh1DblClick(nullptr);
  ExpectToldUnknown();
  EXPECT_EQ(Query("select state from stk_purchase.purchase_spec where id = 60"), "1;");
  ASSERT_TRUE(Lines->Active());
  EXPECT_EQ(Lines->FieldByName(QStringLiteral("id"))->AsInteger(), 60);
  EXPECT_EQ(Lines->FieldByName(QStringLiteral("state"))->AsInteger(), 1);
  Lines->Close();
}

}  // namespace
