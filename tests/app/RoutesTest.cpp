// RoutesTest.cpp: the process routes list and the route dialog, driven as a
// user drives them: search, title-click sort, a new route with its
// operations, the header saved after the question, change and delete with
// the list back on its row, hostile input, the pickers beside an open
// catalogue and the norms of an operation.
#include "tests/app/AppTestSupport.h"
#include "tests/app/BooksTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Unit10.h"
#include "app/Unit22.h"
#include "app/Unit3.h"
#include "app/Unit303.h"
#include "app/Unit33.h"
#include "app/Unit4.h"
#include "app/Unit6.h"
#include "app/Unit8.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screenshot.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

using namespace apptest;

// A click, or a double click, in the middle of a cell of a shown data grid.
void ClickGridCell(TDBGridEh* Grid, Integer DataCol, Integer Row, bool Double = false)
{
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(DataCol), Row);
  QWidget* W = Grid->Widget();
  ASSERT_NE(W, nullptr);
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
  const QPointF At((R.Left + R.Right) / 2.0 + Frame.x(), (R.Top + R.Bottom) / 2.0 + Frame.y());
  std::vector<QEvent::Type> Types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
  if (Double)
    Types.insert(Types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
  for (QEvent::Type Type : Types) {
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, At, W->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Event);
  }
}

class Routes : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type) values "
            "(10, 'Кронштейн', 2), (11, 'Лист 2мм', 0), (12, 'Стойка', 2), (13, 'Труба 40', 0), "
            "(14, 'Рама_100%', 2), (15, 'Дверь O''Neil', 2), (16, 'Кронштейн усиленный', 2)");
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (21, 'Резка'), (22, 'Гибка')");
    Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
            "(1, 'Кронштейн ТП', 10, 11), (2, 'Стойка ТП', 12, 13), (3, 'Рама ТП', 14, 11), "
            "(4, 'Дверь ТП', 15, 13), (5, 'Усиленный ТП', 16, 11)");
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, "
            "orderby) values (1, 21, 1, 10.5, 10, 1, 1), (2, 22, 0, 4, 10, 1, 2), (3, 21, 1, 7, 12, 2, 1)");
    Db.Exec("insert into accounts_dep.norm(o_id, norma, price, prize) values (1, 50, 1.5, 10), (3, 70, 2, 0)");
    Db.Exec("select setval('mnf_proc_tech.proc_tech_id_seq', 100)");
    Db.Exec("select setval('mnf_operation.operation_id_seq', 100)");
    StartClient();
  }
  static TADOQuery* List() { return DataModule6->proc_tech; }
  // What the menu command does before it shows the list.
  static void OpenList()
  {
    Form4->SetTag(0);
    Form4->Edit1->Clear();
    List()->Open();
  }
  static std::vector<testsupport::Row> RouteRows(const std::string& Where = "true")
  {
    testsupport::OdbcSession Db;
    return Db.Rows("select id, s_caption, id_inventory_items, id_gds from mnf_proc_tech.proc_tech where " + Where +
                   " order by id");
  }
  static std::vector<testsupport::Row> OperationRows(const std::string& Where)
  {
    testsupport::OdbcSession Db;
    // A price is kept at the scale it was given: read as the number it is.
    return Db.Rows("select orderby, id_type, id_state, trim_scale(price)::text, id_inventory_items from "
                   "mnf_operation.operation where " + Where + " order by orderby, id");
  }
  static Integer CurrentRoute() { return List()->FieldByName(QStringLiteral("id"))->AsInteger(); }
  static void PickType(const char* Prefix)
  {
    WhenActive(Form8, [Prefix] {
      Form8->Edit1->SetText(QString::fromUtf8(Prefix));
      Form8->Button2->Click();   // "Изменить" picks in this mode
    });
    Form10->Button3->Click();
  }
  // "Добавить" in the route dialog, then the operation typed in the
  // operation dialog and written.
  static void AddOperation(const char* Proposed, const char* Type, Integer Result, const char* Price)
  {
    WhenActive(Form10, [=] {
      EXPECT_EQ(Std(Form10->Edit1->Text()), Proposed);
      EXPECT_FALSE(Form10->Button4->Enabled()) << "a new operation has no norms yet";
      PickType(Type);
      Form10->cb_operation_state->SetKeyValue(Result);
      Form10->Edit3->SetText(QString::fromUtf8(Price));
      Form10->Button1->Click();
    });
    Form33->Button1->Click();
  }
};

// ---------------------------------------------------------------------------
// The list

TEST_F(Routes, SearchTakesTheTypedTextLiterally)
{
  OpenList();
  struct Case { const char* Typed; int Rows; };
  const Case Cases[] = {{"кронш", 2}, {"КРОНШТЕЙН У", 1}, {"Рама_", 1}, {"Р_ма", 0}, {"%", 0},
                        {"Рама_100%", 1}, {"Дверь O'", 1}, {"'", 0}, {"ТП", 0}, {"", 5}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Form4->Edit1->SetText(QString::fromUtf8(C.Typed));
    EXPECT_EQ(List()->RecordCount(), C.Rows);
  }
}

// Clicks on the titles, as the mouse makes them: each sorts by its column,
// descending and ascending in turn; "Материал" does not sort.
TEST_F(Routes, TitleClicksSortTheList)
{
  OpenList();
  struct Case { Integer Column; const char* Sort; Integer FirstRoute; };
  const Case Cases[] = {
    {0, "id DESC, s_ii ASC", 5},
    {4, "full_price, s_ii, id ASC", 4},
    {4, "full_price DESC, s_ii, id ASC", 1},
    {2, "full_price DESC, s_ii, id ASC", 1},
    {3, "s_caption  ASC", 4},
    {1, "s_ii DESC, id ASC", 2},
    {1, "s_ii ASC", 4},
  };
  bool Ran = false;
  WhenActive(Form4, [&] {
    Ran = true;
    EXPECT_TRUE(Form4->Edit1->Focused()) << "the search box has the focus";
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Column);
      ClickGridCell(Form4->DBGrid1, C.Column, 0);
      EXPECT_EQ(Std(List()->Sort()), C.Sort);
      List()->First();
      EXPECT_EQ(CurrentRoute(), C.FirstRoute);
    }
    EXPECT_TRUE(SaveScreenshot(Form4, OutputPath(QStringLiteral("app_routes.png"))));
    Form4->Button4->Click();
  });
  Form4->ShowModal();
  EXPECT_TRUE(Ran);
  List()->SetSort(String());
}

TEST(RoutesSort, ColumnsWithoutASortKeepTheSort)
{
  EXPECT_EQ(Std(RoutesSortAfterTitleClick(2, QStringLiteral("id DESC"))), "id DESC");
  EXPECT_EQ(Std(RoutesSortAfterTitleClick(7, QString())), "");
}

// A double click opens the route; a changed name is saved after the
// question and the list comes back on the same row, with the search still
// applied.
TEST_F(Routes, ChangeComesBackToTheSameRow)
{
  OpenList();
  Form4->Edit1->SetText(QStringLiteral("к"));   // both brackets
  ASSERT_TRUE(List()->Locate(QStringLiteral("id"), 5, {}));
  const Integer RecNo = List()->RecNo();
  ASSERT_EQ(RecNo, 2);
  List()->First();
  bool Ran = false;
  WhenActive(Form4, [&] {
    WhenActive(Form33, [&] {
      Ran = true;
      EXPECT_EQ(Form33->Tag(), 0);
      EXPECT_EQ(Std(Form33->GroupBox1->Caption()), "Техпроцесс № 5");
      EXPECT_EQ(Std(Form33->Edit2->Text()), "Кронштейн усиленный");
      EXPECT_EQ(Std(Form33->Edit3->Text()), "Усиленный ТП");
      EXPECT_EQ(Std(Form33->Edit4->Text()), "Лист 2мм");
      EXPECT_TRUE(Form33->Button1->Enabled());
      EXPECT_TRUE(Form33->Button7->Enabled());
      Form33->Edit3->SetText(QStringLiteral("Аа ТП"));
      Form33->Button7->Click();
      EXPECT_NE(Form33->ModalResult(), mrNone) << "saved and closed";
    });
    ClickGridCell(Form4->DBGrid1, 0, 1);   // another row first, as a user would look around
    ASSERT_EQ(List()->RecNo(), 1);
    ClickGridCell(Form4->DBGrid1, 1, RecNo, true);   // the title is row 0
    EXPECT_EQ(List()->RecNo(), RecNo);
    EXPECT_EQ(List()->RecordCount(), 2) << "the search still applies";
    Form4->Button4->Click();
  });
  Form4->ShowModal();
  EXPECT_TRUE(Ran);
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Сохранить изменения?");
  EXPECT_EQ(Std(Boxes[0].Caption), "Сохраннение");
  EXPECT_EQ(*RouteRows("id = 5").at(0)[1], "Аа ТП");
}

// "Удалить" asks first; the route goes with its operations and the list
// stays on the row number it stood on.
TEST_F(Routes, DeleteAsksAndComesBackToTheRow)
{
  OpenList();
  ASSERT_TRUE(List()->Locate(QStringLiteral("id"), 1, {}));
  const Integer RecNo = List()->RecNo();
  Answer = [](const TMessageBoxRequest&) { return IDNO; };
  Form4->Button3->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Удалить строку (будет удалена вся спецификация ТП)?");
  EXPECT_EQ(Std(Boxes[0].Caption), "Удаление");
  EXPECT_EQ(RouteRows().size(), 5u);

  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  Form4->Button3->Click();
  EXPECT_TRUE(RouteRows("id = 1").empty());
  EXPECT_TRUE(OperationRows("id_proc_tech = 1").empty()) << "the operations went with the route";
  EXPECT_EQ(OperationRows("id_proc_tech = 2").size(), 1u);
  EXPECT_EQ(List()->RecNo(), RecNo);
  EXPECT_EQ(List()->RecordCount(), 4);
}

// Nothing happens on an empty list: no dialog, no question, no statement.
TEST_F(Routes, EmptyListsDoNothing)
{
  OpenList();
  Form4->Edit1->SetText(QStringLiteral("нет такого"));
  ASSERT_TRUE(List()->IsEmpty());
  bool DialogShown = false;
  Later([&] {
    DialogShown = Form33->Showing();
    if (DialogShown)
      Form33->Button8->Click();
  });
  Form4->Button2->Click();
  Form4->Button3->Click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(DialogShown);
  EXPECT_TRUE(Boxes.empty());

  // A route without operations: "Изменить" and "Удалить" do nothing.
  Form4->Edit1->Clear();
  ASSERT_TRUE(List()->Locate(QStringLiteral("id"), 4, {}));
  bool Ran = false;
  WhenActive(Form33, [&] {
    Ran = true;
    ASSERT_TRUE(DataModule6->operation->IsEmpty());
    Form33->Button2->Click();
    Form33->Button3->Click();
    EXPECT_FALSE(Form10->Showing());
    EXPECT_TRUE(Boxes.empty());
    Form33->Button8->Click();
  });
  Form4->Button2->Click();
  EXPECT_TRUE(Ran);
  EXPECT_EQ(RouteRows().size(), 5u);
}

// Opened from the catalogue for one product: only its routes, also when a
// search is cleared, and "Добавить" makes a route for it. The menu's list
// afterwards is not narrowed by what the catalogue left.
TEST_F(Routes, OpenedForOneProduct)
{
  List()->SetFilter(QStringLiteral("id_inventory_items=10"));
  List()->SetFilteredValue(true);
  List()->Open();
  Form4->ItemId = 10;
  Form4->ItemName = QStringLiteral("Кронштейн");
  Form4->SetTag(2);
  bool Ran = false;
  WhenActive(Form4, [&] {
    EXPECT_EQ(List()->RecordCount(), 1);
    Form4->Edit1->SetText(QStringLiteral("Кр"));
    EXPECT_EQ(List()->RecordCount(), 1);
    Form4->Edit1->Clear();
    EXPECT_EQ(List()->RecordCount(), 1) << "a cleared search keeps the product's restriction";
    WhenActive(Form33, [&] {
      Ran = true;
      EXPECT_EQ(Form33->Tag(), 11);
      EXPECT_EQ(Form33->ItemId, 10);
      EXPECT_EQ(Form33->RouteId, 0);
      EXPECT_EQ(Std(Form33->Edit2->Text()), "Кронштейн");
      EXPECT_TRUE(Form33->Edit3->Text().isEmpty());
      EXPECT_FALSE(Form33->Button1->Enabled());
      Form33->Button8->Click();
    });
    Form4->Button1->Click();
    Form4->Button4->Click();
  });
  Form4->ShowModal();
  EXPECT_TRUE(Ran);
  List()->Close();
  List()->SetFilteredValue(false);   // as the catalogue leaves it

  OpenList();
  Later([&] {
    Form4->Edit1->SetText(QStringLiteral("Кр"));
    EXPECT_EQ(List()->RecordCount(), 2) << "no restriction left from the catalogue";
    Form4->Button4->Click();
  });
  Form4->ShowModal();
}

// ---------------------------------------------------------------------------
// The route dialog

// A new route: product and material as the picks write them, a name, the
// save after the question; then two operations, proposed 1 and 2, in order;
// the total follows.
TEST_F(Routes, NewRouteWithTwoOperationsInOrder)
{
  OpenList();
  Integer NewId = 0;
  WhenActive(Form4, [&] {
    WhenActive(Form33, [&] {
      EXPECT_EQ(Form33->Tag(), 1);
      EXPECT_EQ(Std(Form33->GroupBox1->Caption()), "Техпроцесс № ");
      for (TButton* B : {Form33->Button1, Form33->Button2, Form33->Button3, Form33->Button7})
        EXPECT_FALSE(B->Enabled()) << Std(B->Caption());
      // What pick codes 33 and 3 of the catalogue write.
      Form33->Edit2->SetText(QStringLiteral("Кронштейн"));
      Form33->Edit3->SetText(QStringLiteral("Кронштейн"));
      Form33->ItemId = 10;
      Form33->Edit4->SetText(QStringLiteral("Лист 2мм"));
      Form33->MaterialId = 11;
      Form33->Edit3->SetText(QStringLiteral("Кронштейн, вариант O'Neil"));
      Form33->Button6->Click();
      NewId = Form33->RouteId;
      EXPECT_GT(NewId, 100);
      EXPECT_EQ(Form33->Tag(), 0);
      EXPECT_EQ(Std(Form33->GroupBox1->Caption()), "Техпроцесс № " + std::to_string(NewId));
      EXPECT_TRUE(Form33->Button1->Enabled());
      AddOperation("1", "Резка", 1, "12,5");
      AddOperation("2", "Гибка", 0, "3");
      EXPECT_EQ(DataModule6->operation->RecordCount(), 2);
      DataModule6->operation->First();
      EXPECT_EQ(Std(DataModule6->operation->FieldByName(QStringLiteral("s_type"))->AsString()), "Резка");
      EXPECT_DOUBLE_EQ(Form33->full_price->FieldByName(QStringLiteral("full_price"))->AsFloat(), 15.5);
      EXPECT_EQ(Std(Form33->price->Caption()).rfind("15", 0), 0u) << Std(Form33->price->Caption());
      EXPECT_TRUE(SaveScreenshot(Form33, OutputPath(QStringLiteral("app_route.png"))));
      Form33->Button8->Click();
    });
    Form4->Button1->Click();
    EXPECT_TRUE(List()->Locate(QStringLiteral("id"), NewId, {})) << "the list holds the new route";
    Form4->Button4->Click();
  });
  Form4->ShowModal();
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Сохранить изменения?");
  const auto Route = RouteRows("s_caption like 'Кронштейн, вариант%'");
  ASSERT_EQ(Route.size(), 1u);
  EXPECT_EQ(*Route[0][0], std::to_string(NewId)) << "the id its own insert answered";
  EXPECT_EQ(*Route[0][1], "Кронштейн, вариант O'Neil");
  EXPECT_EQ(*Route[0][2], "10");
  EXPECT_EQ(*Route[0][3], "11");
  const auto Ops = OperationRows("id_proc_tech = " + std::to_string(NewId));
  ASSERT_EQ(Ops.size(), 2u);
  EXPECT_EQ(*Ops[0][0], "1");
  EXPECT_EQ(*Ops[0][1], "21");
  EXPECT_EQ(*Ops[0][3], "12.5");
  EXPECT_EQ(*Ops[1][0], "2");
  EXPECT_EQ(*Ops[1][1], "22");
  EXPECT_EQ(*Ops[1][4], "10") << "the route's product";
}

// The header is saved only when it changed, and only after "Yes"; a refused
// header keeps the dialog and its text, also on "Сохранить и выйти".
TEST_F(Routes, HeaderIsSavedOnlyWhenChangedAndAfterTheQuestion)
{
  OpenList();
  ASSERT_TRUE(List()->Locate(QStringLiteral("id"), 2, {}));
  bool Ran = false;
  WhenActive(Form33, [&] {
    Ran = true;
    Form33->Button6->Click();
    EXPECT_TRUE(Boxes.empty()) << "nothing changed, nothing asked";

    Form33->Edit3->SetText(QStringLiteral("Стойка ТП 2"));
    Answer = [](const TMessageBoxRequest&) { return IDNO; };
    Form33->Button6->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(*RouteRows("id = 2").at(0)[1], "Стойка ТП");
    Form33->Button6->Click();
    EXPECT_EQ(Boxes.size(), 2u) << "a change not saved is asked about again";

    Answer = [](const TMessageBoxRequest& R) { return (R.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK; };
    Form33->Button6->Click();
    EXPECT_EQ(*RouteRows("id = 2").at(0)[1], "Стойка ТП 2");
    Form33->Button6->Click();
    EXPECT_EQ(Boxes.size(), 3u) << "saved: nothing more to ask";

    Boxes.clear();
    Form33->Edit3->SetText(QStringLiteral("   "));
    Form33->Button7->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены.");
    EXPECT_EQ(Form33->ModalResult(), mrNone) << "the refused save keeps the dialog";
    EXPECT_EQ(Std(Form33->Edit3->Text()), "   ");
    Form33->Button8->Click();
  });
  Form4->Button2->Click();
  EXPECT_TRUE(Ran);
  EXPECT_EQ(*RouteRows("id = 2").at(0)[1], "Стойка ТП 2");
  EXPECT_EQ(List()->RecordCount(), 5);
}

TEST_F(Routes, AnOperationNeedsProductAndMaterial)
{
  OpenList();
  bool Ran = false;
  WhenActive(Form33, [&] {
    Ran = true;
    Form33->ItemId = 10;
    Form33->Button1->SetEnabled(true);
    Form33->Button1->Click();
    EXPECT_FALSE(Form10->Showing());
    Form33->Button8->Click();
  });
  Form4->Button1->Click();
  EXPECT_TRUE(Ran);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Необходимо выбрать издение и материал.");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
}

// Hostile input in every box the route's dialogs type into. Texts are
// stored exactly as typed; what a box cannot hold, and what is no number in
// a number box, is refused with a message, the dialog keeps the text and
// nothing is written.
TEST_F(Routes, HostileInputIsStoredAsTypedOrRefused)
{
  const String TooLong = String(255, QChar(0x0416));   // Ж
  const String Digits255 = String(255, u'9');
  const String Filled = QStringLiteral("Все поля должны быть заполнены.");
  const auto Refused = [](const char* Box, const String& Text) {
    return QStringLiteral("В поле \"%1\" должно быть число, а введено \"%2\".").arg(QString::fromUtf8(Box), Text);
  };
  const auto TooBig = [](const char* Box, const String& Text) {
    const char* Limit = std::string(Box) == "Цена" ? "от 0 до 99999999999,9999" : "от 0 до 999999999";
    return QStringLiteral("Число \"%2\" не помещается в поле \"%1\" (можно %3).")
      .arg(QString::fromUtf8(Box), Text, QString::fromUtf8(Limit));
  };
  const char* const Position = "№ по порядку";
  const char* const Price = "Цена";
  enum Box { RouteName, OperationPosition, OperationPrice };
  struct Case { Box Where; String Typed; String Refusal; const char* Stored; };
  const Case Cases[] = {
    {RouteName, QStringLiteral("'"), String(), "'"},
    {RouteName, QStringLiteral("';--"), String(), "';--"},
    {RouteName, TooLong, QStringLiteral("Наименование ТП длиннее 254 символов."), nullptr},
    {RouteName, QStringLiteral("１２３"), String(), "１２３"},
    {RouteName, QStringLiteral("1e309"), String(), "1e309"},
    {RouteName, String(), Filled, nullptr},
    {OperationPosition, QStringLiteral("'"), Refused(Position, QStringLiteral("'")), nullptr},
    {OperationPosition, QStringLiteral("';--"), Refused(Position, QStringLiteral("';--")), nullptr},
    {OperationPosition, Digits255, TooBig(Position, Digits255), nullptr},
    {OperationPosition, QStringLiteral("１２３"), String(), "5"},   // full-width digits read as digits
    {OperationPosition, QStringLiteral("1e309"), TooBig(Position, QStringLiteral("1e309")), nullptr},
    {OperationPosition, String(), QStringLiteral("Все поля должны быть заполнены!"), nullptr},
    {OperationPrice, QStringLiteral("'"), Refused(Price, QStringLiteral("'")), nullptr},
    {OperationPrice, QStringLiteral("';--"), Refused(Price, QStringLiteral("';--")), nullptr},
    {OperationPrice, Digits255, TooBig(Price, Digits255), nullptr},
    {OperationPrice, QStringLiteral("１２３"), String(), "123"},
    {OperationPrice, QStringLiteral("1e309"), TooBig(Price, QStringLiteral("1e309")), nullptr},
    {OperationPrice, String(), String(), "0"},   // an empty price is 0
  };
  OpenList();
  for (const Case& C : Cases) {
    SCOPED_TRACE(Std(C.Typed.left(12)) + " in box " + std::to_string(int(C.Where)));
    Boxes.clear();
    testsupport::OdbcSession Db;
    Db.Exec("delete from mnf_proc_tech.proc_tech where id > 100");
    bool Ran = false;
    WhenActive(Form33, [&] {
      Form33->Edit2->SetText(QStringLiteral("Стойка"));
      Form33->ItemId = 12;
      Form33->Edit4->SetText(QStringLiteral("Труба 40"));
      Form33->MaterialId = 13;
      if (C.Where == RouteName) {
        Ran = true;
        Form33->Edit3->SetText(C.Typed);
        Form33->Button6->Click();
        EXPECT_EQ(Form33->ModalResult(), mrNone);
        EXPECT_EQ(Form33->Edit3->Text(), C.Typed) << "the dialog keeps the text";
        Form33->Button8->Click();
        return;
      }
      Form33->Edit3->SetText(QStringLiteral("Стойка ТП"));
      Form33->Button6->Click();
      Boxes.clear();
      TEdit* Edit = C.Where == OperationPosition ? Form10->Edit1 : Form10->Edit3;
      WhenActive(Form10, [&] {
        Ran = true;
        PickType("Резка");
        Form10->cb_operation_state->SetKeyValue(1);
        Form10->Edit3->SetText(QStringLiteral("5"));
        Edit->SetText(C.Typed);
        Form10->Button1->Click();
        const bool StaysOpen = Form10->ModalResult() == mrNone;
        EXPECT_EQ(StaysOpen, !C.Refusal.isEmpty());
        EXPECT_EQ(Edit->Text(), C.Typed) << "the dialog keeps the text";
        if (StaysOpen)
          Form10->Button2->Click();
      });
      Form33->Button1->Click();
      Form33->Button8->Click();
    });
    Form4->Button1->Click();
    ASSERT_TRUE(Ran);
    if (C.Refusal.isEmpty()) {
      for (const TMessageBoxRequest& R : Boxes)
        EXPECT_NE(Std(R.Caption), "Ошибка") << Std(R.Text);
    } else {
      ASSERT_EQ(Boxes.size(), 1u) << "the refusal, and no question before it";
      EXPECT_EQ(Std(Boxes[0].Text), Std(C.Refusal));
      EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    }
    const auto New = RouteRows("id > 100");
    const auto Ops = OperationRows("id > 100");
    if (C.Where == RouteName) {
      ASSERT_EQ(New.size(), C.Stored ? 1u : 0u);
      if (C.Stored) {
        EXPECT_EQ(*New[0][1], C.Stored);
      }
    } else {
      ASSERT_EQ(Ops.size(), C.Stored ? 1u : 0u);
      if (C.Stored) {
        EXPECT_EQ(*Ops[0][3], C.Stored);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The pickers, over the real catalogue and chooser

class RoutePickers : public Routes {
protected:
  void SetUp() override
  {
    Routes::SetUp();
    MenuSql = Std(Items()->SQL()->Text().trimmed());
  }
  // The catalogue's own query, as the menu shows it.
  std::string MenuSql;
  static TADOQuery* Items() { return DataModule6->inventory_items; }
  static Integer CurrentId(TDataSet* Data) { return Data->FieldByName(QStringLiteral("id"))->AsInteger(); }
};

// With the catalogue not on screen, both "..." show it to pick, prepared
// with the pick code and the item texts: the user searches, picks with
// "Выбрать", and the new route is written with what was picked. The
// catalogue is put back as the menu shows it.
TEST_F(RoutePickers, ProductAndMaterialPickedFromTheCatalogue)
{
  struct Case { const char* What; TButton* (*Picker)(); Integer Code; const char* Sql; const char* Search; Integer Id; };
  const Case Cases[] = {
    {"product", [] { return Form33->Button4; }, 33, RouteProductSql, "Стой", 12},
    {"material", [] { return Form33->Button5; }, 3, RouteMaterialSql, "Труба", 13},
  };
  OpenList();
  Integer NewId = 0;
  int Shown = 0;
  WhenActive(Form4, [&] {
    WhenActive(Form33, [&] {
      for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_TRUE(C.Picker()->Enabled());
        WhenActive(Form3, [&] {
          ++Shown;
          EXPECT_EQ(Form3->Tag(), C.Code);
          EXPECT_FALSE(Form3->Button1->Visible());
          EXPECT_FALSE(Form3->Button3->Visible());
          EXPECT_EQ(Std(Form3->Button2->Caption()), "Выбрать");
          EXPECT_EQ(Std(Items()->SQL()->Text().trimmed()), C.Sql);
          Form3->Edit1->SetText(QString::fromUtf8(C.Search));
          ASSERT_EQ(Items()->RecordCount(), 1) << "the search leaves one item";
          EXPECT_EQ(CurrentId(Items()), C.Id);
          Form3->Button2->Click();
          QCoreApplication::processEvents();
          EXPECT_NE(Form3->ModalResult(), mrNone) << "a pick closes the catalogue";
        });
        C.Picker()->Click();
        EXPECT_TRUE(Form3->Button1->Visible());
        EXPECT_TRUE(Form3->Button3->Visible());
        EXPECT_EQ(Std(Form3->Button2->Caption()), "Изменить");
        EXPECT_FALSE(Items()->Active());
        EXPECT_EQ(Std(Items()->SQL()->Text().trimmed()), MenuSql);
      }
      EXPECT_EQ(Form33->ItemId, 12);
      EXPECT_EQ(Std(Form33->Edit2->Text()), "Стойка");
      EXPECT_EQ(Std(Form33->Edit3->Text()), "Стойка") << "the product's name proposed as the route's";
      EXPECT_EQ(Form33->MaterialId, 13);
      EXPECT_EQ(Std(Form33->Edit4->Text()), "Труба 40");
      Form33->Button6->Click();
      NewId = Form33->RouteId;
      AddOperation("1", "Резка", 1, "2");
      Form33->Button8->Click();
    });
    Form4->Button1->Click();
    Form4->Button4->Click();
  });
  Form4->ShowModal();
  EXPECT_EQ(Shown, 2);
  const auto Route = RouteRows("id = " + std::to_string(NewId));
  ASSERT_EQ(Route.size(), 1u);
  EXPECT_EQ(*Route[0][1], "Стойка");
  EXPECT_EQ(*Route[0][2], "12");
  EXPECT_EQ(*Route[0][3], "13");
  const auto Ops = OperationRows("id_proc_tech = " + std::to_string(NewId));
  ASSERT_EQ(Ops.size(), 1u);
  EXPECT_EQ(*Ops[0][4], "12") << "the operation makes the picked product";
}

// The catalogue on screen, as the menu shows it; its routes button opens
// the routes of the row's item. The route dialog never shows the
// catalogue a second time: the product stays the catalogue's item and the
// material comes from the chooser, for a new route and an existing one.
TEST_F(RoutePickers, CatalogueOnScreenIsNeverShownAgain)
{
  Form3->SetTag(0);
  int ChooserShown = 0;
  Integer NewId = 0;
  bool Ran = false;
  WhenActive(Form3, [&] {
    Form3->Edit1->SetText(QStringLiteral("Кронштейн усил"));
    ASSERT_EQ(CurrentId(Items()), 16);
    WhenActive(Form4, [&] {
      EXPECT_EQ(Form4->Tag(), 2);
      EXPECT_EQ(List()->RecordCount(), 1) << "the item's own routes";
      for (TButton* Command : {Form4->Button1, Form4->Button2}) {
        WhenActive(Form33, [&] {
          Ran = true;
          EXPECT_FALSE(Form33->Button4->Enabled()) << "the product is the catalogue's item";
          Form33->Button4->Click();
          WhenActive(Form303, [&] {
            ++ChooserShown;
            EXPECT_EQ(Form303->Tag(), 3);
            EXPECT_EQ(Std(Form303->Button2->Caption()), "Выбрать");
            EXPECT_EQ(Std(Form303->inventory_items->SQL()->Text().trimmed()), ChooserMaterialSql);
            Form303->Edit1->SetText(QStringLiteral("Труба"));
            ASSERT_EQ(CurrentId(Form303->inventory_items), 13);
            Form303->Button2->Click();
          });
          Form33->Button5->Click();
          EXPECT_EQ(Form33->MaterialId, 13);
          EXPECT_EQ(Std(Form33->Edit4->Text()), "Труба 40");
          if (Command == Form4->Button1) {
            Form33->Edit3->SetText(QStringLiteral("Усиленный ТП 2"));
            Form33->Button6->Click();
            NewId = Form33->RouteId;
          }
          Form33->Button8->Click();
        });
        Command->Click();
      }
      Form4->Button4->Click();
    });
    ClickGridCellButton(Form3->DBGridEh1, 12, CurrentGridRow(Form3->DBGridEh1));
    EXPECT_TRUE(Form3->Visible()) << "the catalogue stays under the routes";
    Form3->Button4->Click();
  });
  Form3->ShowModal();
  Items()->Close();
  EXPECT_TRUE(Ran);
  EXPECT_EQ(ChooserShown, 2);
  const auto Route = RouteRows("id = " + std::to_string(NewId));
  ASSERT_EQ(Route.size(), 1u);
  EXPECT_EQ(*Route[0][1], "Усиленный ТП 2");
  EXPECT_EQ(*Route[0][2], "16") << "the catalogue's item";
  EXPECT_EQ(*Route[0][3], "13") << "the chooser's material";
}

// ---------------------------------------------------------------------------
// The norms of an operation

// "Нормативы" in the operation dialog shows the norms grid over the
// operation being changed; a new operation has none yet.
TEST_F(Routes, NormsOfTheOperationBeingChanged)
{
  OpenList();
  ASSERT_TRUE(List()->Locate(QStringLiteral("id"), 1, {}));
  bool Ran = false;
  WhenActive(Form33, [&] {
    ASSERT_TRUE(DataModule6->operation->Locate(QStringLiteral("id"), 1, {}));
    WhenActive(Form10, [&] {
      EXPECT_TRUE(Form10->Button4->Enabled());
      WhenActive(Form22, [&] {
        Ran = true;
        EXPECT_EQ(Form22->norm->RecordCount(), 1) << "the operation's own norms only";
        EXPECT_EQ(Form22->norm->FieldByName(QStringLiteral("norma"))->AsInteger(), 50);
        Form22->Button1->Click();
      });
      Form10->Button4->Click();
      EXPECT_FALSE(Form22->norm->Active());
      EXPECT_EQ(DataModule6->operation->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
      Form10->Button2->Click();
    });
    Form33->Button2->Click();
    Form33->Button8->Click();
  });
  Form4->Button2->Click();
  EXPECT_TRUE(Ran);
}

}  // namespace
