// RequestsTest.cpp: marketing's production requests over the demo
// enterprise, driven as a user drives them from the main menu: a request
// with its header picked from the books, two lines entered with the
// duplicate, paint and below-cost checks, the header changed, a line and
// the request deleted while production has not taken them up.
#include "tests/app/BooksTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Unit34.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit43.h"
#include "app/documents/Unit44.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Screenshot.h"
#include "platform/rtl/DateUtils.h"

#include <QColor>
#include <QImage>

namespace {

using namespace apptest;

// Stands in for the shipment-request dialog, which picks a request from
// the list in mode 68.
class TShipmentCaller : public TForm {
  VELMORA_CLASS(TShipmentCaller)
public:
  TShipmentCaller() : TForm(Application, 0)
  {
    NameStandIn(this, "Form68");
    for (TEdit** Edit : {&Edit1, &Edit2, &Edit4}) {
      *Edit = new TEdit(this);
      (*Edit)->SetParent(this);
    }
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit2->SetName(QStringLiteral("Edit2"));
    Edit4->SetName(QStringLiteral("Edit4"));
    DateT = new TDateTimePicker(this);
    DateT->SetName(QStringLiteral("DateT"));
    DateT->SetParent(this);
  }
  Integer RequestId = 0;
  Integer ContractorId = 0;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit4 = nullptr;
  TDateTimePicker* DateT = nullptr;
};

class Requests : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    static bool Registered = false;
    if (!Registered) {
      using C = TShipmentCaller;
      RegisterClassInfo<C, TForm>("TShipmentCaller")
        .Property("RequestId", &C::RequestId, [](C* F, Integer V) { F->RequestId = V; })
        .Property("ContractorId", &C::ContractorId, [](C* F, Integer V) { F->ContractorId = V; });
      Registered = true;
    }
    LoadDemoData();
    StartClient();
  }
  static std::string Db1(const std::string& Sql)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar(Sql).value_or("<none>");
  }
  // Picks the row whose Field is Value in a reference list shown by Caller's
  // "..." button.
  static void PickRow(TCustomForm* List, TDataSet* Rows, TButton* Choose, const char* Field, const char* Value,
                      TButton* Opener)
  {
    bool Picked = false;
    WhenActive(List, [=, &Picked] {
      EXPECT_EQ(Std(Choose->Caption()), "Выбрать");
      ASSERT_TRUE(Rows->Locate(QString::fromLatin1(Field), QString::fromUtf8(Value), {})) << Value;
      Picked = true;
      Choose->Click();
    });
    Opener->Click();
    EXPECT_TRUE(Picked);
    EXPECT_FALSE(List->Showing());
  }
  static void PickProduct(const char* Name)
  {
    PickRow(Form3, DataModule6->inventory_items, Form3->Button2, "marka", Name, Form44->Button5);
  }
  // "Записать" of the line dialog with the boxes typed as given.
  static void TypeLine(const char* Quantity, const char* Price, Integer Paint)
  {
    Form44->Edit3->SetText(QString::fromUtf8(Quantity));
    Form44->Edit1->SetText(QString::fromUtf8(Price));
    Form44->LCB_ral->SetKeyValue(Paint);
    Form44->Button1->Click();
  }
  static std::string Lines(Integer Request)
  {
    testsupport::OdbcSession Db;
    std::string Text;
    for (const testsupport::Row& R :
         Db.Rows("select id_ii, cnt::float8, id_ral, id_gds, price::float8, cost_price::float8, state from "
                 "mnf_app.app_spec where id_app_doc = " + std::to_string(Request) + " order by id")) {
      for (const auto& V : R)
        Text += V.value_or("NULL") + ",";
      Text += ";";
    }
    return Text;
  }
  // Runs Inside in the request list opened from the main menu.
  void FromMenu(std::function<void()> Inside)
  {
    SignIn([&] {
      bool Ran = false;
      WhenActive(Form41, [&] {
        Ran = true;
        EXPECT_TRUE(DataModule6->app_doc->Active());
        Inside();
        if (Form41->Showing())
          Form41->Button4->Click();
      });
      OwnedComponent<TMenuItem>(Form1, "N17")->Click();
      EXPECT_TRUE(Ran);
      EXPECT_FALSE(DataModule6->app_doc->Active());
    });
  }
};

TEST_F(Requests, NumberBoxesTakeDigitsAndShowAPointAsAComma)
{
  struct Case { char16_t Typed; char16_t Kept; };
  // A sign and a grouping blank may stand in a number: read, not dropped.
  const Case Cases[] = {{u'7', u'7'}, {u'.', u','}, {u',', u','}, {u'a', 0},     {u'-', u'-'},
                        {u' ', u' '}, {0x2212, 0x2212}, {0xA0, 0xA0}, {u'ж', 0}, {8, 8}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Typed));
    QChar Key(C.Typed);
    Form44->Edit3KeyPress(nullptr, Key);
    EXPECT_EQ(Key, QChar(C.Kept));
    QChar Price(C.Typed);
    Form44->Edit1KeyPress(nullptr, Price);
    EXPECT_EQ(Price, QChar(C.Kept));
  }
}

// A line's quantity and price, typed key by key over what the box holds or
// pasted, as a person enters them: stored exactly as their digits, or one
// message names the box and the limit, the dialog keeps the text and
// nothing is written.
TEST_F(Requests, LineNumbersTypedOrPastedAreStoredExactlyOrRefused)
{
  enum TWay { Typed, Pasted };
  enum TBox { Quantity, Price };
  struct Case { TBox Box; TWay Way; String Input; const char* Stored; String Message; };
  const auto Msg = [](const char* Text) { return QString::fromUtf8(Text); };
  const Case Cases[] = {
    {Quantity, Typed, QStringLiteral("-5"), nullptr, Msg("В поле \"Количество\" число не меньше 0, а введено \"-5\".")},
    {Quantity, Typed, QStringLiteral("-"), nullptr, Msg("В поле \"Количество\" должно быть число, а введено \"-\".")},
    {Quantity, Typed, QStringLiteral("1.005"), "1.005|200", String()},
    {Quantity, Typed, QStringLiteral("1e20"), nullptr, Msg("Число \"1e20\" не помещается в поле \"Количество\" (можно от 0 до 999999999999999,999999).")},
    {Quantity, Pasted, QStringLiteral("1,00005"), "1.00005|200", String()},
    {Quantity, Typed, QStringLiteral("1 234,50"), "1234.5|200", String()},
    {Quantity, Typed, QStringLiteral("1\u202F234,50"), "1234.5|200", String()},
    {Quantity, Pasted, QStringLiteral("1 234,50"), "1234.5|200", String()},
    {Quantity, Pasted, QStringLiteral("1\u00A0234,50"), "1234.5|200", String()},
    {Quantity, Pasted, QStringLiteral("1\u202F234,50"), "1234.5|200", String()},
    {Quantity, Pasted, QStringLiteral("\u22125"), nullptr, Msg("В поле \"Количество\" число не меньше 0, а введено \"\u22125\".")},
    {Price, Typed, QStringLiteral("100.001"), "3|100.001", String()},
    {Price, Typed, QStringLiteral("1,0000005"), nullptr,
     Msg("В поле \"Цена\" не больше 6 знаков после запятой, а введено \"1,0000005\".")},
    {Price, Typed, QStringLiteral("\u22125"), nullptr, Msg("В поле \"Цена\" число не меньше 0, а введено \"\u22125\".")},
    {Price, Pasted, QStringLiteral("1\u00A0234,50"), "3|1234.5", String()},
  };
  FromMenu([&] {
    ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 2, {}));
    bool LinesShown = false;
    WhenActive(Form42, [&] {
      LinesShown = true;
      for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Box == Quantity ? "quantity " : "price ") + (C.Way == Typed ? "typed " : "pasted ") +
                     Std(C.Input));
        testsupport::OdbcSession Db;
        Db.Exec("delete from mnf_app.app_spec where id_app_doc = 2 and id_ii = 13");
        Boxes.clear();
        bool StillOpen = false;
        String Kept;
        WhenActive(Form44, [&] {
          PickProduct("Опора ОП-1");
          Form44->Edit3->SetText(QStringLiteral("3"));
          Form44->Edit1->SetText(QStringLiteral("200"));
          TEdit* Box = C.Box == Quantity ? Form44->Edit3 : Form44->Edit1;
          Box->SetFocus();
          Box->SelectAll();
          if (C.Way == Typed) {
            gui_test::Type(Box, C.Input);
          } else {
            Clipboard()->SetAsText(C.Input);
            gui_test::Key(Box, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
          }
          Kept = Box->Text();
          Form44->Button1->Click();
          StillOpen = Form44->Showing();
          if (StillOpen) {
            EXPECT_EQ(Std(Box->Text()), Std(Kept)) << "the text stays for mending";
            Form44->Button2->Click();
          }
        });
        Form42->Button1->Click();
        const std::string Stored = Db1("select cnt::text || '|' || price::text from mnf_app.app_spec "
                                       "where id_app_doc = 2 and id_ii = 13");
        if (C.Stored) {
          EXPECT_EQ(Boxes.size(), 0u) << (Boxes.empty() ? "" : Std(Boxes.back().Text));
          EXPECT_EQ(Std(Kept), Std(C.Input).find('.') == std::string::npos || C.Way == Pasted
                                 ? Std(C.Input)
                                 : Std(QString(C.Input).replace(u'.', u',')))
            << "no key was dropped";
          EXPECT_EQ(Stored, C.Stored);
        } else {
          EXPECT_TRUE(StillOpen);
          ASSERT_EQ(Boxes.size(), 1u);
          EXPECT_EQ(Std(Boxes[0].Text), Std(C.Message));
          EXPECT_EQ(Stored, "<none>");
        }
      }
      Form42->Button4->Click();
    });
    DoubleClickGridCell(Form41->DBGridEh1, 1, Form41->DBGridEh1->Row());
    EXPECT_TRUE(LinesShown);
  });
}

// The whole road of a request in marketing's hands.
TEST_F(Requests, RequestWithTwoLinesEnteredChangedAndDeleted)
{
  Integer Request = 0;
  FromMenu([&] {
    const Integer Before = DataModule6->app_doc->RecordCount();
    // A new request: the executor and the contractor from their books.
    WhenActive(Form43, [&] {
      EXPECT_EQ(Form43->Tag(), 1);
      EXPECT_EQ(DateOf(Form43->DateTimePicker1->DateTime()).Val, DateOf(Now()).Val);
      Form43->PersonId = 0;
      Form43->ContractorId = 0;
      Form43->Button1->Click();
      EXPECT_EQ(Std(Boxes.back().Text), "Все поля должны быть заполнены!");
      PickRow(Form5, DataModule6->workers, Form5->Button2, "s_caption", "Лебедев Сергей Иванович", Form43->Button5);
      PickRow(Form34, DataModule6->jur_person, Form34->Button2, "s_caption", "Техномонтаж", Form43->Button3);
      EXPECT_EQ(Std(Form43->Edit2->Text()), "Лебедев Сергей Иванович");
      EXPECT_EQ(Std(Form43->Edit1->Text()), "ООО \"Техномонтаж\"");
      EXPECT_EQ(Form43->PersonId, 5);
      EXPECT_EQ(Form43->ContractorId, 4);
      Form43->DateTimePicker1->SetDateTime(EncodeDate(2025, 3, 10));
      Form43->DateTimePicker2->SetDateTime(EncodeDate(2025, 3, 2));
      Form43->Button1->Click();
    });
    Form41->Button1->Click();
    EXPECT_FALSE(Form43->Showing());
    ASSERT_EQ(DataModule6->app_doc->RecordCount(), Before + 1);
    Request = DataModule6->app_doc->FieldByName(QStringLiteral("id"))->AsInteger();
    // The dates reach the server as dates, whatever the locale's order.
    EXPECT_EQ(Db1("select id_jur_person || '|' || id_person || '|' || d_mnf || '|' || d_out || '|' || id_app_doc "
                  "from mnf_app.app_doc where id = " + std::to_string(Request)),
              "4|5|2025-03-10|2025-03-02|0");

    // Its lines, opened by the row's cell button.
    bool LinesShown = false;
    WhenActive(Form42, [&] {
      LinesShown = true;
      EXPECT_EQ(Form42->RequestId, Request);
      EXPECT_EQ(Std(Form42->DBEditEh1->Text()), std::to_string(Request));
      EXPECT_EQ(Form42->app_spec->RecordCount(), 0);
      // A painted product at its cost price, after two refusals.
      WhenActive(Form44, [&] {
        EXPECT_EQ(Std(Form44->GroupBox1->Caption()), "Заявка в производство № " + std::to_string(Request));
        PickProduct("Кронштейн КР-1");
        EXPECT_EQ(Std(Form44->Edit2->Text()), "Кронштейн КР-1");
        EXPECT_EQ(Form44->ItemId, 10);
        EXPECT_EQ(Form44->ItemNeedsRal, 1);
        EXPECT_EQ(Form44->MaterialId, 2);
        EXPECT_DOUBLE_EQ(Form44->cost_price->FieldByName(QStringLiteral("cost_price"))->AsFloat(), 118.4);
        TypeLine("12,5", "118,4", 0);
        EXPECT_EQ(Std(Boxes.back().Text), "Необходимо указать RAL!");
        Answer = [](const TMessageBoxRequest&) { return IDNO; };
        TypeLine("12,5", "118,39", 5);
        EXPECT_EQ(Std(Boxes.back().Text), "Цена НИЖЕ себестоимости! Принять цену?");
        EXPECT_EQ(Std(Boxes.back().Caption), "Внимание");
        EXPECT_TRUE(Form44->Showing()) << "No keeps the dialog";
        EXPECT_EQ(Lines(Request), "");
        const size_t Asked = Boxes.size();
        TypeLine("12,5", "118,4", 5);   // the cost price itself asks nothing
        EXPECT_EQ(Boxes.size(), Asked);
      });
      Form42->Button1->Click();
      // An unpainted product keeps no paint, whatever the box shows.
      WhenActive(Form44, [&] {
        EXPECT_EQ(Std(Form44->Edit2->Text()), "") << "the dialog starts empty";
        PickProduct("Опора ОП-1");
        TypeLine("3", "200", 6);
      });
      Form42->Button1->Click();
      // The same product a second time is refused.
      WhenActive(Form44, [&] {
        PickProduct("Опора ОП-1");
        TypeLine("1", "200", 0);
        EXPECT_EQ(Std(Boxes.back().Text), "Такая позиция есть в спецификации!");
        Form44->Button2->Click();
      });
      Form42->Button1->Click();
      EXPECT_EQ(Lines(Request), "10,12.5,5,2,118.4,118.4,0,;13,3,0,2,200,0,0,;");
      ASSERT_EQ(Form42->app_spec->RecordCount(), 2);
      // The check column is untitled: its field's name is no title.
      for (Integer I = 0; I < Form42->DBGridEh1->Columns()->Count(); ++I) {
        TColumnEh* Column = Form42->DBGridEh1->Columns()->Columns(I);
        EXPECT_FALSE(Column->Title()->Caption().contains(QStringLiteral("b_st"))) << Std(Column->FieldName());
      }
      TColor Background = clWindow;
      Form42->DBGridEh1GetCellParams(nullptr, nullptr, nullptr, Background, {});
      EXPECT_EQ(Background, DraftLineColor) << "lines being drawn up are pale red";
      const String Shot = OutputPath(QStringLiteral("app_request_lines.png"));
      ASSERT_TRUE(SaveScreenshot(Form42, Shot));
      // The first line, not the current one, shows the pale red.
      ASSERT_EQ(Form42->app_spec->RecNo(), 2);
      const TRect Cell = Form42->DBGridEh1->CalcCellRect(0, 1);
      const TPoint At = Form42->DBGridEh1->ClientToScreen(TPoint(Cell.Left + 200, (Cell.Top + Cell.Bottom) / 2));
      const TPoint Origin = Form42->ClientToScreen(TPoint(0, 0));
      // The picture holds the window's frame: a border round it and the title bar above.
      const QImage Picture(Shot);
      const int Border = (Picture.width() - Form42->ClientWidth()) / 2;
      const int Title = Picture.height() - Form42->ClientHeight() - Border;
      EXPECT_EQ(Picture.pixelColor(At.X - Origin.X + Border, At.Y - Origin.Y + Title), QColor(0xFF, 0xEE, 0xEE));
      // The second line goes.
      Answer = [](const TMessageBoxRequest&) { return IDYES; };
      ASSERT_TRUE(Form42->app_spec->Locate(QStringLiteral("id_ii"), 13, {}));
      Form42->Button3->Click();
      EXPECT_EQ(Std(Boxes.back().Text), "Удалить строку?");
      EXPECT_EQ(Lines(Request), "10,12.5,5,2,118.4,118.4,0,;");
      Form42->Button4->Click();
    });
    EXPECT_TRUE(SaveScreenshot(Form41, OutputPath(QStringLiteral("app_requests.png"))));
    ClickGridCellButton(Form41->DBGridEh1, 6, Form41->DBGridEh1->Row());
    EXPECT_TRUE(LinesShown);
    EXPECT_FALSE(Form42->app_spec->Active());

    // The header changed: another contractor, the dates kept.
    WhenActive(Form43, [&] {
      EXPECT_EQ(Form43->Tag(), 0);
      EXPECT_EQ(Std(Form43->Edit1->Text()), "ООО \"Техномонтаж\"");
      PickRow(Form34, DataModule6->jur_person, Form34->Button2, "s_caption", "Стройдеталь", Form43->Button3);
      Form43->Button1->Click();
    });
    Form41->Button2->Click();
    EXPECT_EQ(Db1("select id_jur_person || '|' || d_mnf || '|' || d_out from mnf_app.app_doc where id = " +
                  std::to_string(Request)),
              "3|2025-03-10|2025-03-02");
    EXPECT_EQ(DataModule6->app_doc->FieldByName(QStringLiteral("id"))->AsInteger(), Request);
  });
  ASSERT_NE(Request, 0);
}

// A request with a line that production has taken up stays, also when the
// line was taken up after the list was read; without one it goes, lines
// and all.
TEST_F(Requests, DeleteOnlyWhileNoLineIsTakenUp)
{
  FromMenu([&] {
    ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 2, {}));   // line 3 is reserved
    Form41->Button3->Click();
    EXPECT_EQ(Std(Boxes.back().Text), "У ордера есть принятые строки спецификации!\nУдаление невозможно.");
    EXPECT_EQ(Db1("select count(*) from mnf_app.app_spec where id_app_doc = 2"), "2");

    testsupport::OdbcSession Db;
    Db.Exec("update mnf_app.app_spec set state = 0, accept = false where id_app_doc = 2");
    // Taken up between the question and the answer.
    Answer = [&](const TMessageBoxRequest& R) {
      if (Std(R.Text) == "Удалить заявку (будут удалены все строки спецификации)?")
        Db.Exec("update mnf_app.app_spec set state = 1 where id = 4");
      return IDYES;
    };
    Form41->Button3->Click();
    EXPECT_EQ(Std(Boxes.back().Text), "У ордера есть принятые строки спецификации!\nУдаление невозможно.");
    EXPECT_EQ(Db1("select count(*) from mnf_app.app_doc where id = 2"), "1");

    Db.Exec("update mnf_app.app_spec set state = 0 where id = 4");
    Answer = [](const TMessageBoxRequest&) { return IDNO; };
    Form41->Button3->Click();
    EXPECT_EQ(Db1("select count(*) from mnf_app.app_doc where id = 2"), "1") << "No keeps it";
    Answer = [](const TMessageBoxRequest&) { return IDYES; };
    const Integer Rows = DataModule6->app_doc->RecordCount();
    Form41->Button3->Click();
    EXPECT_EQ(Db1("select count(*) from mnf_app.app_doc where id = 2"), "0");
    EXPECT_EQ(Db1("select count(*) from mnf_app.app_spec where id_app_doc = 2"), "0");
    EXPECT_EQ(DataModule6->app_doc->RecordCount(), Rows - 1);
  });
}

// A line taken up by production cannot be deleted; the list's state is
// checked again by the delete itself.
TEST_F(Requests, LineDeleteOnlyWhileBeingDrawnUp)
{
  FromMenu([&] {
    ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 2, {}));
    bool LinesShown = false;
    WhenActive(Form42, [&] {
      LinesShown = true;
      EXPECT_EQ(Form42->app_spec->RecordCount(), 2);
      ASSERT_TRUE(Form42->app_spec->Locate(QStringLiteral("id"), 3, {}));
      Form42->Button3->Click();
      EXPECT_EQ(Std(Boxes.back().Text), "Невозможно удалить принятую в работу строку спецификации!");
      ASSERT_TRUE(Form42->app_spec->Locate(QStringLiteral("id"), 4, {}));
      testsupport::OdbcSession Db;
      Db.Exec("update mnf_app.app_spec set state = 1 where id = 4");
      Form42->Button3->Click();
      EXPECT_EQ(Std(Boxes.back().Text), "Невозможно удалить принятую в работу строку спецификации!");
      EXPECT_EQ(Db1("select count(*) from mnf_app.app_spec where id_app_doc = 2"), "2");
      Form42->Button4->Click();
    });
    DoubleClickGridCell(Form41->DBGridEh1, 1, Form41->DBGridEh1->Row());
    EXPECT_TRUE(LinesShown) << "a double click opens the request's lines";
  });
}

// While the list shows three lines drawn up, another user deletes the first
// and production takes the last up; the last's refused delete reads the
// list again, where it now stands second: the highlight stays on it.
TEST_F(Requests, RefusedLineDeleteKeepsTheHighlight)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values "
            "(900, 3, 16, '2025-03-20', '2025-03-31')");
    Db.Exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_gds) values "
            "(901, 900, 10, 5, 0), (902, 900, 13, 6, 0), (903, 900, 12, 7, 0)");
  }
  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  FromMenu([&] {
    ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 900, {}));
    bool LinesShown = false;
    WhenActive(Form42, [&] {
      LinesShown = true;
      TADOQuery* Lines = Form42->app_spec;
      ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 903, {}));
      ASSERT_EQ(Lines->RecNo(), 3);
      {
        testsupport::OdbcSession Db;
        Db.Exec("delete from mnf_app.app_spec where id = 901");
        Db.Exec("update mnf_app.app_spec set state = 1 where id = 903");
      }
      Form42->Button3->Click();
      EXPECT_EQ(Std(Boxes.back().Text), "Невозможно удалить принятую в работу строку спецификации!");
      EXPECT_EQ(Lines->FieldByName(QStringLiteral("id"))->AsInteger(), 903);
      EXPECT_EQ(Lines->FieldByName(QStringLiteral("state"))->AsInteger(), 1);
      Form42->Button4->Click();
    });
    DoubleClickGridCell(Form41->DBGridEh1, 1, Form41->DBGridEh1->Row());
    EXPECT_TRUE(LinesShown);
  });
  EXPECT_EQ(Db1("select count(*) from mnf_app.app_spec where id_app_doc = 900"), "2");
}

// In pick mode 68 a double click hands the request to the shipment
// request's dialog and closes the list; its lines are not opened.
TEST_F(Requests, PickForAShipmentRequest)
{
  auto* Shipment = new TShipmentCaller;
  DataModule6->app_doc->Open();
  ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 4, {}));
  Form41->SetTag(68);
  bool Ran = false;
  WhenActive(Form41, [&] {
    Ran = true;
    DoubleClickGridCell(Form41->DBGridEh1, 1, Form41->DBGridEh1->Row());
  });
  Form41->ShowModal();
  EXPECT_TRUE(Ran);
  EXPECT_FALSE(Form41->Showing());
  EXPECT_FALSE(Form42->Showing());
  EXPECT_EQ(Shipment->RequestId, 4);
  EXPECT_EQ(Shipment->ContractorId, 3);
  EXPECT_EQ(Std(Shipment->Edit1->Text()), "ООО \"Стройдеталь\"");
  EXPECT_EQ(Std(Shipment->Edit2->Text()), "Белов Денис Евгеньевич");
  EXPECT_EQ(Std(Shipment->Edit4->Text()), "4");
  EXPECT_EQ(DateOf(Shipment->DateT->DateTime()).Val, EncodeDate(2025, 1, 30).Val);
  DataModule6->app_doc->Close();
}

}  // namespace
