// ShipmentTest.cpp: shipment requests raised for production requests of the
// demo enterprise: the list newest first, the dialog filled by the choice of
// a production request, refused without one, and a second request for the
// same production request.
#include "tests/app/AppTestSupport.h"
#include "tests/app/BooksTestSupport.h"

#include "app/Unit6.h"
#include "app/documents/Unit67.h"
#include "app/documents/Unit68.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"

namespace {

using namespace apptest;

// Stands in for the marketing request list in its pick mode 68: "Выбрать"
// writes the current request into the shipment dialog, as that list does,
// and closes.
class TRequestList : public TForm {
public:
  TRequestList() : TForm(Application, 0)
  {
    NameStandIn(this, "Form41");
    SetBounds(100, 100, 400, 200);
    auto Make = [this](const char* Name, const char* Caption) {
      auto* B = new TButton(this);
      B->SetName(QString::fromLatin1(Name));
      B->SetCaption(QString::fromUtf8(Caption));
      B->SetParent(this);
      return B;
    };
    Button1 = Make("Button1", "Добавить");
    Button2 = Make("Button2", "Изменить");
    Button3 = Make("Button3", "Удалить");
    Button1->OnClick = [this](TObject*) { Pick(); };
  }
  void Pick()
  {
    TADOQuery* Requests = DataModule6->app_doc;
    if (Tag() == 68 && !Requests->IsEmpty()) {
      Form68->RequestId = Requests->FieldByName(QStringLiteral("id"))->AsInteger();
      Form68->ContractorId = Requests->FieldByName(QStringLiteral("id_jur_person"))->AsInteger();
      Form68->Edit2->SetText(Requests->FieldByName(QStringLiteral("s_person_caption"))->AsString());
      Form68->Edit1->SetText(Requests->FieldByName(QStringLiteral("s_jp_caption"))->AsString());
      Form68->Edit4->SetText(Requests->FieldByName(QStringLiteral("id"))->AsString());
      Form68->DateT->SetDate(Requests->FieldByName(QStringLiteral("d_out"))->AsDateTime());
    }
    Close();
  }
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
};

class Shipments : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
    Requests = new TRequestList;
  }
  static std::string Scalar(const std::string& Sql)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar(Sql).value_or("<null>");
  }
  // "..." beside the request number, and in the list Pick (the request to
  // take, 0: the list is closed with "Выход").
  void ChooseRequest(Integer Pick)
  {
    WhenActive(Requests, [&, Pick] {
      EXPECT_EQ(Requests->Tag(), 68);
      EXPECT_TRUE(DataModule6->app_doc->Active());
      EXPECT_FALSE(Requests->Button2->Visible());
      EXPECT_FALSE(Requests->Button3->Visible());
      EXPECT_EQ(Std(Requests->Button1->Caption()), "Выбрать");
      if (Pick == 0) {
        Requests->Close();
        return;
      }
      ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), Pick, {}));
      Requests->Button1->Click();
    });
    Form68->Button6->Click();
    EXPECT_TRUE(Requests->Button2->Visible());
    EXPECT_TRUE(Requests->Button3->Visible());
    EXPECT_EQ(Std(Requests->Button1->Caption()), "Добавить");
    EXPECT_FALSE(DataModule6->app_doc->Active());
  }
  // "Добавить" of the list; Inside runs in the dialog.
  void AddShipment(std::function<void()> Inside)
  {
    WhenActive(Form68, [&] {
      Inside();
      if (Form68->Showing())
        Form68->Button2->Click();
    });
    Form67->Button1->Click();
  }
  TRequestList* Requests = nullptr;
};

// Choosing a request fills customer, executor, request number and shipment
// date at once; the written request is listed first, and a second one for
// the same production request is taken too.
TEST_F(Shipments, ShipmentRequestIsRaisedForAProductionRequest)
{
  TADOQuery* List = Form67->stock_out;
  List->Open();
  EXPECT_EQ(List->RecordCount(), 2);
  for (int Time = 1; Time <= 2; ++Time) {
    SCOPED_TRACE(Time);
    AddShipment([&] {
      EXPECT_EQ(Form68->Tag(), 1);
      EXPECT_EQ(Form68->RequestId, 0);
      EXPECT_TRUE(Form68->Edit4->Text().isEmpty());
      EXPECT_EQ(Std(DateToStr(Form68->DateT->Date())), Std(DateToStr(Date())));
      ChooseRequest(2);
      EXPECT_EQ(Form68->RequestId, 2);
      EXPECT_EQ(Form68->ContractorId, 4);
      EXPECT_EQ(Std(Form68->Edit1->Text()), "ООО \"Техномонтаж\"");
      EXPECT_FALSE(Form68->Edit2->Text().isEmpty());
      EXPECT_EQ(Std(Form68->Edit4->Text()), "2");
      EXPECT_EQ(Std(DateToStr(Form68->DateT->Date())), "15.03.2025");
      ChooseRequest(0);
      EXPECT_EQ(Form68->RequestId, 2) << "a list closed without a choice changes nothing";
      EXPECT_EQ(Std(Form68->Edit4->Text()), "2");
      Form68->Button1->Click();
    });
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(List->RecordCount(), 2 + Time);
    List->First();
    EXPECT_EQ(List->FieldByName(QStringLiteral("id_app_doc"))->AsInteger(), 2) << "the newest first";
    EXPECT_EQ(Std(List->FieldByName(QStringLiteral("jp_caption"))->AsString()), "ООО \"Техномонтаж\"");
  }
  EXPECT_EQ(Scalar("select count(*) || '/' || min(id_jur_pers) || '/' || min(id_accomp_doc) || '/' || "
                   "to_char(min(date_out), 'YYYY-MM-DD') from stk_stocks.stock_out where id_app_doc=2"),
            "2/4/0/2025-03-15");
  // The warehouse that shipped the demo's first request is named.
  ASSERT_TRUE(List->Locate(QStringLiteral("id_app_doc"), 5, {}));
  EXPECT_FALSE(List->FieldByName(QStringLiteral("dep_caption"))->AsString().isEmpty());
}

// Closing the marketing list without a choice leaves the dialog as it was;
// without a request nothing is written.
TEST_F(Shipments, NoShipmentRequestWithoutAProductionRequest)
{
  Form67->stock_out->Open();
  AddShipment([&] {
    ChooseRequest(0);
    EXPECT_EQ(Form68->RequestId, 0);
    EXPECT_TRUE(Form68->Edit1->Text().isEmpty());
    Form68->Button1->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены!");
    EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    EXPECT_TRUE(Form68->Showing());
  });
  EXPECT_EQ(Scalar("select count(*) from stk_stocks.stock_out"), "2");
}

}  // namespace
