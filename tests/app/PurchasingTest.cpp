// PurchasingTest.cpp: supply's forms on the demo enterprise, driven as a
// user drives them: the needs overview and its colours, the purchase
// requests with their executor, supplier and delivery date, their lines
// with state toggles and prices, deletion refused while lines are being
// bought or received, a server refusal in the middle of an action, and
// hostile input in the number boxes.
#include "tests/app/AppTestSupport.h"
#include "tests/app/BooksTestSupport.h"

#include "app/Unit3.h"
#include "app/Unit34.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit59.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit61.h"
#include "app/documents/Unit62.h"
#include "app/documents/Unit63.h"
#include "app/documents/Unit66.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

namespace {

using namespace apptest;

class Purchasing : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
  }
  static std::string Scalar(const std::string& Sql)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar(Sql).value_or("<null>");
  }
  static int Count(const std::string& Sql) { return std::stoi(Scalar("select count(*) from " + Sql)); }
  // What the menu command does before it shows the list.
  static TADOQuery* OpenRequests()
  {
    Form60->purchase_doc->Open();
    return Form60->purchase_doc;
  }
  static void GoToRequest(Integer Id)
  {
    ASSERT_TRUE(Form60->purchase_doc->Locate(QStringLiteral("id"), Id, {}));
  }
  static TADOQuery* Lines() { return Form62->purchase_spec; }
  // "Добавить" of the lines shown: Material picked, Quantity and Price typed,
  // "Записать" (the dialog closed if it stays).
  static void AddLine(Integer Material, const char* Quantity, const char* Price)
  {
    WhenActive(Form63, [&] {
      EXPECT_EQ(Std(Form63->GroupBox1->Caption()), "Заявка на закупку № " + std::to_string(Form62->PurchaseDocId));
      EXPECT_TRUE(Form63->Edit2->Text().isEmpty());
      WhenActive(Form3, [&] {
        TADOQuery* Items = DataModule6->inventory_items;
        EXPECT_EQ(Items->RecordCount(), 4) << "bought materials only";
        ASSERT_TRUE(Items->Locate(QStringLiteral("id"), Material, {}));
        Form3->Button2->Click();
      });
      Form63->Button5->Click();
      EXPECT_EQ(Form63->MaterialId, Material);
      Form63->Edit3->SetText(QString::fromUtf8(Quantity));
      Form63->Edit1->SetText(QString::fromUtf8(Price));
      Form63->Button1->Click();
      if (Form63->Showing())
        Form63->Button2->Click();
    });
    Form62->Button1->Click();
  }
  static void GoToLine(Integer MaterialId)
  {
    ASSERT_TRUE(Lines()->Locate(QStringLiteral("id_ii"), MaterialId, {}));
  }
  static Integer LineState(Integer Request, Integer Material)
  {
    return std::stoi(Scalar("select state from stk_purchase.purchase_spec where id_purchase_doc=" +
                            std::to_string(Request) + " and id_gds=" + std::to_string(Material)));
  }
  // The lines of a request shown as the double click on it shows them; Inside
  // runs while they are on screen, and the list is closed after it.
  static void WithLines(Integer Request, std::function<void()> Inside)
  {
    OpenRequests();
    GoToRequest(Request);
    bool Ran = false;
    WhenActive(Form62, [&] {
      Ran = true;
      Inside();
      Form62->Button4->Click();
    });
    Form60->DBGridEh1DblClick(Form60->DBGridEh1);
    EXPECT_TRUE(Ran);
  }
  // A click on a button as the window system delivers it: a database error
  // goes to the application's message, as it does for the user.
  static void Press(TButton* Button)
  {
    try {
      Button->Click();
    } catch (...) {
      Application->HandleException(Button);
    }
  }
};

// ---------------------------------------------------------------------------
// The needs overview

// The cell's colour away from its text, and whether some pixel of the text
// has the font colour's hue.
struct CellLook {
  QColor Background;
  bool RedText = false;
  bool GreenText = false;
};

CellLook LookAt(const QImage& Image, TDBGridEh* Grid, Integer DataCol, Integer Row)
{
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(DataCol), Row);
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - Grid->Widget()->mapToGlobal(QPoint(0, 0));
  CellLook Look;
  // Away from the text: a name stands at the left, a number at the right.
  const int ProbeX = DataCol == 0 ? R.Right - 3 : R.Left + 3;
  Look.Background = Image.pixelColor(ProbeX + Frame.x(), (R.Top + R.Bottom) / 2 + Frame.y());
  for (int Y = R.Top + 2; Y < R.Bottom - 1; ++Y)
    for (int X = R.Left + 2; X < R.Right - 2; ++X) {
      const QColor C = Image.pixelColor(X + Frame.x(), Y + Frame.y());
      Look.RedText |= C.red() >= 100 && C.green() < 70 && C.blue() < 70;
      Look.GreenText |= C.green() >= 90 && C.red() < 60 && C.blue() < 60;
    }
  return Look;
}

// Three open lines need materials: one more than the warehouses hold, one
// exactly what they hold, and the demo's two far less. The rows are painted
// pale red with dark red text, in the grid's own colours, and pale green with
// green text; "Купить" never shows a negative amount.
TEST_F(Purchasing, NeedsOverviewColoursRowsByWhatIsLeftToBuy)
{
  {
    testsupport::OdbcSession Db;
    // Опора (0,9 kg a piece) of pipe 4, which no warehouse holds; Полка (1 kg)
    // of pipe 3, of which 600 are in stock.
    Db.Exec("insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_gds) values "
            "(50, 1, 13, 10, 4), (51, 1, 12, 600, 3)");
  }
  struct Case { Integer Material; const char* ToBuy; QColor Background; bool Red; bool Green; };
  const QColor White = QColor(255, 255, 255);
  const Case Cases[] = {
    {4, "9", QColor(0xFF, 0xEE, 0xEE), true, false},
    {3, "0", White, false, false},
    {1, "0", QColor(0xEE, 0xFF, 0xEE), false, true},   // 782 more in stock than needed
    {2, "0", QColor(0xEE, 0xFF, 0xEE), false, true},
  };
  TADOQuery* Needs = Form59->gds_needed;
  Needs->Open();
  EXPECT_EQ(Needs->RecordCount(), 4);
  EXPECT_FALSE(Form59->Button1->Enabled()) << "\"Новая заявка\" has no command";
  // The current row is drawn selected: each row is looked at in a picture
  // where another one is current.
  QImage OnFirst, OnLast;
  WhenActive(Form59, [&] {
    Needs->First();
    Application->ProcessMessages();
    OnFirst = Form59->DBGridEh1->Widget()->grab().toImage();
    Needs->Last();
    Application->ProcessMessages();
    OnLast = Form59->DBGridEh1->Widget()->grab().toImage();
    Form59->Button4->Click();
  });
  Form59->ShowModal();
  ASSERT_FALSE(OnFirst.isNull());
  OnLast.save(OutputPath(QStringLiteral("app_needs_overview.png")), "PNG");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Material);
    ASSERT_TRUE(Needs->Locate(QStringLiteral("id_gds"), C.Material, {}));
    EXPECT_EQ(Std(FloatToStr(Needs->FieldByName(QStringLiteral("gds_need"))->AsFloat())), C.ToBuy);
    const Integer Row = Needs->RecNo();   // the titles are row 0; every row fits
    for (Integer Col : {0, 3}) {
      const CellLook Look = LookAt(Row == 1 ? OnLast : OnFirst, Form59->DBGridEh1, Col, Row);
      EXPECT_EQ(Look.Background, C.Background) << "column " << Col;
      EXPECT_EQ(Look.RedText, C.Red) << "column " << Col;
      EXPECT_EQ(Look.GreenText, C.Green) << "column " << Col;
    }
  }
  Needs->Close();
}

// ---------------------------------------------------------------------------
// The purchase requests

// The reservation's request has no supplier and is listed with an empty
// "Контрагент"; the cell button's contractor list writes the chosen supplier
// into it and the list stays on that request.
TEST_F(Purchasing, SupplierOfAnAutomaticRequestIsChosenInTheList)
{
  TADOQuery* Requests = OpenRequests();
  EXPECT_EQ(Requests->RecordCount(), 3);
  GoToRequest(3);
  EXPECT_TRUE(Requests->FieldByName(QStringLiteral("s_jp_caption"))->AsString().isEmpty());
  const Integer RecNo = Requests->RecNo();
  WhenActive(Form34, [&] {
    EXPECT_EQ(Form34->Tag(), 60);
    EXPECT_FALSE(Form34->Button1->Visible());
    EXPECT_FALSE(Form34->Button3->Visible());
    EXPECT_EQ(Std(Form34->Button2->Caption()), "Выбрать");
    ASSERT_TRUE(DataModule6->jur_person->Locate(QStringLiteral("id"), 5, {}));
    Form34->Button2->Click();
  });
  bool Handled = false;
  Form60->DBGridEh1Columns2CellButtons0Click(nullptr, Handled);
  EXPECT_EQ(Scalar("select id_jur_person from stk_purchase.purchase_doc where id=3"), "5");
  EXPECT_EQ(Requests->RecNo(), RecNo);
  EXPECT_EQ(Std(Requests->FieldByName(QStringLiteral("s_jp_caption"))->AsString()), "ООО \"Метизы Урала\"");
  EXPECT_FALSE(DataModule6->jur_person->Active());
}

// "Изменить" fills the dialog from the request; "Добавить" right after it
// keeps that executor and supplier and proposes tomorrow. The delivery date
// reaches the server as a date, the same whatever its date style.
TEST_F(Purchasing, HeaderDialogAddsAndChangesRequests)
{
  ExecuteCommand(QStringLiteral("set datestyle = 'ISO, MDY'"));
  TADOQuery* Requests = OpenRequests();
  GoToRequest(2);
  WhenActive(Form61, [&] {
    EXPECT_EQ(Form61->Tag(), 0);
    EXPECT_EQ(Std(Form61->Edit1->Text()), "АО \"Лакокраска\"");
    EXPECT_EQ(Form61->PersonId, 15);
    EXPECT_EQ(Form61->ContractorId, 2);
    EXPECT_EQ(Std(DateToStr(Form61->DateTimePicker1->Date())), "01.03.2025");
    Form61->Button2->Click();
  });
  Form60->Button2->Click();

  const String Executor = Form61->Edit2->Text();
  WhenActive(Form61, [&] {
    EXPECT_EQ(Form61->Tag(), 1);
    EXPECT_EQ(Form61->Edit2->Text(), Executor);
    EXPECT_EQ(Std(Form61->Edit1->Text()), "АО \"Лакокраска\"");
    EXPECT_EQ(Std(DateToStr(Form61->DateTimePicker1->Date())), Std(DateToStr(Tomorrow())));
    Form61->DateTimePicker1->SetDate(EncodeDate(2025, 4, 3));
    Form61->Button1->Click();
  });
  Form60->Button1->Click();
  EXPECT_EQ(Requests->RecordCount(), 4);
  EXPECT_EQ(Scalar("select id_jur_person || '/' || id_person || '/' || to_char(d_in, 'YYYY-MM-DD') from "
                   "stk_purchase.purchase_doc order by id desc limit 1"),
            "2/15/2025-04-03");

  // The automatic request has no supplier yet: refused until one is picked.
  GoToRequest(3);
  WhenActive(Form61, [&] {
    Form61->Button1->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены!");
    EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    WhenActive(Form34, [&] {
      ASSERT_TRUE(DataModule6->jur_person->Locate(QStringLiteral("id"), 1, {}));
      Form34->Button2->Click();
    });
    Form61->Button3->Click();
    EXPECT_EQ(Form61->ContractorId, 1);
    EXPECT_EQ(Std(Form61->Edit1->Text()), "ООО \"Сталь-Инвест\"");
    Form61->Button1->Click();
  });
  Form60->Button2->Click();
  EXPECT_EQ(Scalar("select id_jur_person || '/' || id_person || '/' || to_char(d_in, 'YYYY-MM-DD') from "
                   "stk_purchase.purchase_doc where id=3"),
            "1/16/2025-03-01");
  EXPECT_EQ(Requests->FieldByName(QStringLiteral("id"))->AsInteger(), 3) << "the list stays on the request";
}

// The executor comes from the worker list in its pick mode, all of it.
TEST_F(Purchasing, ExecutorIsPickedFromTheWorkers)
{
  Form61->PersonId = 0;
  Form61->Edit2->Clear();
  Form5->Edit1->SetText(QStringLiteral("Волков"));   // left from an earlier search
  WhenActive(Form5, [&] {
    EXPECT_EQ(Form5->Tag(), 61);
    EXPECT_TRUE(Form5->Edit1->Text().isEmpty()) << "every worker can be picked";
    EXPECT_EQ(Std(Form5->Button2->Caption()), "Выбрать");
    ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), 3, {}));
    Form5->Button2->Click();
  });
  Form61->Button5Click(nullptr);
  EXPECT_EQ(Form61->PersonId, 3);
  EXPECT_EQ(Std(Form61->Edit2->Text()), "Морозов Игорь Петрович");
  EXPECT_FALSE(DataModule6->workers->Active());
}

// A request is deleted with its lines only while none of them is being
// bought or received; "Нет" keeps it.
TEST_F(Purchasing, RequestWithLinesPastDrawingUpIsNotDeleted)
{
  struct Case { Integer Request; Integer Answer; const char* Refusal; int RequestsLeft; int LinesLeft; };
  const Case Cases[] = {
    {1, IDYES, "Невозможно удалить заявку: в ней есть строки в закупке или на складе!", 3, 5},
    {2, IDYES, "Невозможно удалить заявку: в ней есть строки в закупке или на складе!", 3, 5},
    {3, IDNO, nullptr, 3, 5},
    {3, IDYES, nullptr, 2, 4},
  };
  TADOQuery* Requests = OpenRequests();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Request);
    Boxes.clear();
    Answer = [&](const TMessageBoxRequest&) { return C.Answer; };
    GoToRequest(C.Request);
    Press(Form60->Button3);
    ASSERT_GE(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Удалить заявку (будут удалены все строки спецификации)?");
    if (C.Refusal) {
      ASSERT_EQ(Boxes.size(), 2u);
      EXPECT_EQ(Std(Boxes[1].Text), C.Refusal);
      EXPECT_EQ(Std(Boxes[1].Caption), "Ошибка");
      EXPECT_EQ(Requests->FieldByName(QStringLiteral("id"))->AsInteger(), C.Request);
    } else {
      EXPECT_EQ(Boxes.size(), 1u);
    }
    EXPECT_EQ(Count("stk_purchase.purchase_doc"), C.RequestsLeft);
    EXPECT_EQ(Count("stk_purchase.purchase_spec"), C.LinesLeft);
    EXPECT_EQ(Requests->RecordCount(), C.RequestsLeft);
  }
}

// The server refuses the request's own deletion after its lines went: the
// lines are back, and the user sees the server's one message.
TEST_F(Purchasing, RefusedDeletionLeavesRequestAndLines)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("create function stk_purchase.refuse_delete() returns trigger language plpgsql as $$ begin "
            "raise exception 'заявка заблокирована бухгалтерией'; end $$");
    Db.Exec("create trigger refuse_delete before delete on stk_purchase.purchase_doc "
            "for each row execute function stk_purchase.refuse_delete()");
  }
  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  TADOQuery* Requests = OpenRequests();
  GoToRequest(3);
  Press(Form60->Button3);
  ASSERT_EQ(Boxes.size(), 2u) << "the question and one message";
  EXPECT_TRUE(Boxes[1].Text.contains(QStringLiteral("заявка заблокирована бухгалтерией"))) << Std(Boxes[1].Text);
  EXPECT_EQ(Count("stk_purchase.purchase_doc where id=3"), 1);
  EXPECT_EQ(Count("stk_purchase.purchase_spec where id_purchase_doc=3"), 1);
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  EXPECT_EQ(Requests->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
}

// ---------------------------------------------------------------------------
// The lines

// A double click moves a line between "Оформление" and "Закупка"; a received
// line stays; a line without a price is refused until the price dialog sets
// one.
TEST_F(Purchasing, DoubleClickTogglesLineStates)
{
  struct Case { Integer Request; Integer Material; Integer After; const char* Refusal; };
  const Case Cases[] = {
    {2, 5, 1, nullptr},
    {2, 5, 0, nullptr},
    {2, 7, 0, nullptr},
    {1, 3, 2, nullptr},
    {3, 1, 0, "Цена не может быть 0!"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Request) + "/" + std::to_string(C.Material));
    Boxes.clear();
    WithLines(C.Request, [&] {
      GoToLine(C.Material);
      const Integer Row = Lines()->RecNo();
      DoubleClickGridCell(Form62->DBGridEh1, 1, Row);
      EXPECT_EQ(Lines()->FieldByName(QStringLiteral("id_ii"))->AsInteger(), C.Material) << "the list stays on the line";
      EXPECT_EQ(Lines()->FieldByName(QStringLiteral("state"))->AsInteger(), C.After);
    });
    EXPECT_EQ(LineState(C.Request, C.Material), C.After);
    if (C.Refusal) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes[0].Text), C.Refusal);
      EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    } else {
      EXPECT_TRUE(Boxes.empty());
    }
  }
}

// The price dialog is offered for lines not yet received; the price it
// saves lets the reservation's line be toggled; closing the lines shows the
// request's new total in its list, on the same row.
TEST_F(Purchasing, PriceDialogPricesALine)
{
  TADOQuery* Requests = OpenRequests();
  WithLines(3, [&] {
    EXPECT_EQ(Std(Form62->DBEditEh1->Text()), "3") << "the header shows the request";
    EXPECT_EQ(Std(Form62->DBEditEh4->Text()), "Белов Денис Евгеньевич");
    GoToLine(1);
    WhenActive(Form66, [&] {
      EXPECT_EQ(Std(Form66->GroupBox1->Caption()), "Лист х/к 1,5 мм 1250х2500");
      EXPECT_TRUE(Form66->Edit1->Text().isEmpty());
      Form66->Edit1->SetText(QStringLiteral("17,5"));
      Form66->Button1->Click();
    });
    ClickGridCellButton(Form62->DBGridEh1, 3, Lines()->RecNo());
    EXPECT_EQ(Lines()->FieldByName(QStringLiteral("gds_price"))->AsFloat(), 17.5);
    DoubleClickGridCell(Form62->DBGridEh1, 1, Lines()->RecNo());
    EXPECT_EQ(Lines()->FieldByName(QStringLiteral("state"))->AsInteger(), 1);
  });
  EXPECT_EQ(Scalar("select gds_price::text from stk_purchase.purchase_spec where id_purchase_doc=3"), "17.5");
  EXPECT_EQ(Requests->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  EXPECT_EQ(Requests->FieldByName(QStringLiteral("all_price"))->AsFloat(), 315.0);

  // A received line offers no price dialog.
  WithLines(1, [&] {
    GoToLine(3);
    bool Handled = false;
    Form62->DBGridEh1Columns3CellButtons0Click(nullptr, Handled);
    EXPECT_FALSE(Form66->Showing());
  });
  EXPECT_EQ(Scalar("select gds_price::text from stk_purchase.purchase_spec where id_purchase_doc=1 and id_gds=3"),
            "142");
}

// A new line: the material from the bought materials of the stock-item
// list, its quantity and price; the same material twice in one request is
// refused, in another request it is taken.
TEST_F(Purchasing, LinesAreAddedOncePerMaterial)
{
  const String ItemsText = DataModule6->inventory_items->SQL()->Text();
  WithLines(2, [&] {
    AddLine(4, "12,5", "198.25");
    EXPECT_EQ(Lines()->RecordCount(), 3);
    AddLine(4, "1", "1");
  });
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Такая позиция есть в спецификации!");
  EXPECT_EQ(Scalar("select cnt || '/' || gds_price || '/' || state from stk_purchase.purchase_spec "
                   "where id_purchase_doc=2 and id_gds=4"),
            "12.5/198.25/0");
  EXPECT_EQ(Count("stk_purchase.purchase_spec where id_gds=4"), 2) << "and once in request 1";
  WithLines(3, [&] { AddLine(4, "3", "200"); });
  EXPECT_EQ(Count("stk_purchase.purchase_spec where id_gds=4"), 3);
  EXPECT_FALSE(DataModule6->msm->Active());
  EXPECT_EQ(DataModule6->inventory_items->SQL()->Text(), ItemsText) << "the catalogue's own text is back";
}

// A purchase line's boxes take 15 whole digits and 6 decimals, the largest
// number whole: a decimal or a digit more is refused in the box's name, and
// nothing is written.
TEST_F(Purchasing, LineBoxesHoldWhatTheColumnHolds)
{
  const char* const Max = "999999999999999,999999";
  struct Case { const char* Box; const char* Quantity; const char* Price; const char* Stored; const char* Refusal; };
  const Case Cases[] = {
    {"Количество", Max, "1", "999999999999999.999999/1", nullptr},
    {"Цена", "1", Max, "1/999999999999999.999999", nullptr},
    {"Количество", "1,0000005", "1", nullptr,
     "В поле \"Количество\" не больше 6 знаков после запятой, а введено \"1,0000005\"."},
    {"Цена", "1", "1000000000000000", nullptr,
     "Число \"1000000000000000\" не помещается в поле \"Цена\" (можно от 0 до 999999999999999,999999)."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Box) + " " + C.Quantity + " " + C.Price);
    testsupport::OdbcSession Db;
    Db.Exec("delete from stk_purchase.purchase_spec where id_purchase_doc=2 and id_gds=4");
    Boxes.clear();
    WithLines(2, [&] { AddLine(4, C.Quantity, C.Price); });
    if (C.Stored) {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(Scalar("select cnt || '/' || gds_price from stk_purchase.purchase_spec "
                       "where id_purchase_doc=2 and id_gds=4"),
                C.Stored);
    } else {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes[0].Text), C.Refusal);
      EXPECT_EQ(Count("stk_purchase.purchase_spec where id_purchase_doc=2 and id_gds=4"), 0);
    }
  }
  // The price dialog of a line: the same box.
  struct Priced { const char* Typed; const char* Stored; const char* Refusal; };
  const Priced Prices[] = {
    {Max, "999999999999999.999999", nullptr},
    {"17,1234567", nullptr, "В поле \"Цена\" не больше 6 знаков после запятой, а введено \"17,1234567\"."},
  };
  for (const Priced& P : Prices) {
    SCOPED_TRACE(P.Typed);
    testsupport::OdbcSession Db;
    Db.Exec("update stk_purchase.purchase_spec set gds_price = null where id_purchase_doc=3");
    Boxes.clear();
    WithLines(3, [&] {
      GoToLine(1);
      WhenActive(Form66, [&] {
        Form66->Edit1->SetText(QString::fromUtf8(P.Typed));
        Form66->Button1->Click();
        if (Form66->Showing())
          Form66->Close();
      });
      ClickGridCellButton(Form62->DBGridEh1, 3, Lines()->RecNo());
    });
    EXPECT_EQ(Scalar("select coalesce(gds_price::text, 'none') from stk_purchase.purchase_spec where id_purchase_doc=3"),
              P.Stored ? P.Stored : "none");
    if (P.Refusal) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes[0].Text), P.Refusal);
    } else {
      EXPECT_TRUE(Boxes.empty());
    }
  }
}

// "Удалить": a received line is left, one being bought is refused, one
// being drawn up goes after the question.
TEST_F(Purchasing, LinesAreDeletedOnlyWhileDrawnUp)
{
  struct Case { Integer Request; Integer Material; bool Gone; int Boxes; const char* Last; };
  const Case Cases[] = {
    {1, 3, false, 0, nullptr},
    {2, 7, false, 1, "Невозможно удалить принятую строку спецификации!"},
    {2, 5, true, 1, "Удалить строку?"},
  };
  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Request) + "/" + std::to_string(C.Material));
    Boxes.clear();
    WithLines(C.Request, [&] {
      GoToLine(C.Material);
      Form62->Button3->Click();
    });
    EXPECT_EQ(Count("stk_purchase.purchase_spec where id_purchase_doc=" + std::to_string(C.Request) +
                    " and id_gds=" + std::to_string(C.Material)),
              C.Gone ? 0 : 1);
    ASSERT_EQ(int(Boxes.size()), C.Boxes);
    if (C.Last) {
      EXPECT_EQ(Std(Boxes.back().Text), C.Last);
    }
  }
}

// ---------------------------------------------------------------------------
// Hostile input

struct NumberBox {
  const char* Name;
  TCustomForm* Dialog;
  TEdit* Box;
  TButton* Save;
  TButton* Cancel;
  std::function<void()> Prepare;
  const char* Empty;   // the refusal of an empty box
};

// Each number box, each input: one message says what is wrong, the dialog
// stays open with the text, nothing is written; a refusal of the server
// itself is told the same way.
TEST_F(Purchasing, NumberBoxesRefuseHostileInputClearly)
{
  OpenRequests();
  GoToRequest(2);
  Form62->PurchaseDocId = 2;
  Lines()->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(2);
  Lines()->Open();
  GoToLine(5);
  auto Line = [] {
    Form63->SetTag(1);
    Form63->Edit2->SetText(QStringLiteral("Труба профильная 60х40х2"));
    Form63->MaterialId = 4;
    Form63->Edit3->SetText(QStringLiteral("1"));
    Form63->Edit1->SetText(QStringLiteral("1"));
  };
  const NumberBox Boxes_[] = {
    {"quantity", Form63, Form63->Edit3, Form63->Button1, Form63->Button2, Line, "Все поля должны быть заполнены!"},
    {"price", Form63, Form63->Edit1, Form63->Button1, Form63->Button2, Line, "Все поля должны быть заполнены!"},
    {"line price", Form66, Form66->Edit1, Form66->Button1, Form66->Button2, [] {}, "Цена не может быть 0"},
  };
  struct In { const char* Label; String Text; const char* Refusal; };
  const In Inputs[] = {
    {"quote", QStringLiteral("'"), "должно быть число"},
    {"statement end", QStringLiteral("';--"), "должно быть число"},
    {"too long", String(255, QChar(u'9')), "не помещается"},
    {"negative", QStringLiteral("\u22121"), "число не меньше 0"},
    {"exponent", QStringLiteral("1e309"), "не помещается"},
    {"zero", QStringLiteral("0,0"), nullptr},
    {"empty", String(), nullptr},
  };
  const std::string Before = Scalar("select string_agg(id || ':' || cnt || ':' || coalesce(gds_price, -1), ',' "
                                    "order by id) from stk_purchase.purchase_spec");
  for (const NumberBox& B : Boxes_) {
    for (const In& I : Inputs) {
      SCOPED_TRACE(std::string(B.Name) + ": " + I.Label);
      String Refusal = I.Refusal ? QString::fromUtf8(I.Refusal) : String();
      if (I.Text.isEmpty())
        Refusal = QString::fromUtf8(B.Empty);
      else if (!I.Refusal)
        Refusal = B.Box == Form63->Edit3 ? QStringLiteral("Количество не может быть 0!")
                                         : QStringLiteral("Цена не может быть 0");
      Boxes.clear();
      bool StillOpen = false;
      String Kept;
      B.Prepare();
      B.Box->SetText(I.Text);
      Later([&] {
        Press(B.Save);
        QCoreApplication::processEvents();
        StillOpen = B.Dialog->Showing();
        Kept = B.Box->Text();
        if (StillOpen)
          B.Cancel->Click();
      });
      B.Dialog->ShowModal();
      EXPECT_TRUE(StillOpen);
      EXPECT_EQ(Kept, I.Text) << "the dialog keeps the text";
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_TRUE(Boxes[0].Text.contains(Refusal)) << Std(Boxes[0].Text);
      EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    }
  }
  EXPECT_EQ(Scalar("select string_agg(id || ':' || cnt || ':' || coalesce(gds_price, -1), ',' order by id) from "
                   "stk_purchase.purchase_spec"),
            Before)
    << "nothing written";

  // The server refuses the new line: the dialog keeps what was typed.
  {
    testsupport::OdbcSession Db;
    Db.Exec("alter table stk_purchase.purchase_spec add constraint small_lines check (cnt < 1000)");
  }
  Boxes.clear();
  bool StillOpen = false;
  Line();
  Form63->Edit3->SetText(QStringLiteral("5000"));
  Later([&] {
    Press(Form63->Button1);
    StillOpen = Form63->Showing();
    Form63->Button2->Click();
  });
  Form63->ShowModal();
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(Std(Form63->Edit3->Text()), "5000");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Действие «Записать» не выполнено, ничего не записано.\n"
                                "Сервер базы данных не принял это действие: значение не проходит проверку базы данных.")
    << "told in the client's words, not the driver's";
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  EXPECT_EQ(Count("stk_purchase.purchase_spec where id_gds=4 and id_purchase_doc=2"), 0);
}

// The number boxes take every key that may stand in a number, a typed "."
// becoming ","; other letters never reach them.
TEST_F(Purchasing, NumberBoxesFilterTypedKeys)
{
  for (TEdit* Box : {Form63->Edit3, Form63->Edit1, Form66->Edit1}) {
    std::string Kept;
    for (QChar C : QStringLiteral("1a.2,'e-+３ ")) {
      QChar Key = C;
      if (Box == Form66->Edit1)
        Form66->Edit1KeyPress(Box, Key);
      else
        Form63->Edit1KeyPress(Box, Key);
      if (!Key.isNull())
        Kept += QString(Key).toStdString();
    }
    EXPECT_EQ(Kept, "1,2,e-+3 ");
  }
}

}  // namespace
