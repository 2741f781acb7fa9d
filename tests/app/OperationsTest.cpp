// OperationsTest.cpp: the operation types book with its pick mode, the
// operation dialog of a process route and the norms grid of an operation.
#include "tests/app/AppTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit10.h"
#include "app/Unit22.h"
#include "app/Unit33.h"
#include "app/Unit6.h"
#include "app/Unit8.h"
#include "app/Unit9.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screenshot.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

using namespace apptest;

// Drives the operation types book, the operation dialog and the norms grid through their own
// buttons, boxes and cells, against a seeded database. Where a test checks what was written, it
// reads the tables back through a separate ODBC session, so it judges the stored rows and not the
// form's view of them. A modal form blocks its caller, so the steps to take inside it are handed
// to Later or WhenActive before the click or ShowModal that opens it, and they also close it. The
// forms share the datasets of DataModule6 and pass state through fields such as Tag and TypeId.
// PrepareNewOperation and AfterNewOperation go in pairs round each new operation.
class Operations : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("delete from mnf_operation.operation_type");
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption, s_description) values "
            "(1, 'Гибка', 'Листогиб'), (2, 'Резка', 'Гильотина'), (3, 'резка лазером', NULL), "
            "(4, 'Сварка O''Hara', 'Полуавтомат')");
    // The seeded rows carry ids of their own, which do not move the sequence. Set to 100, it gives
    // the first row a test adds the id 101, so "id > 100" picks out exactly the added rows.
    Db.Exec("select setval('mnf_operation.operation_type_id_seq', 100)");
    // Gives the dialog's result list a row it has to leave out: only results with an id below 2
    // are offered for a new operation.
    Db.Exec("insert into mnf_operation.operation_state(id, s_caption) values (2, 'Брак')");
    Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type) values "
            "(10, 'Кронштейн', 2), (11, 'Лист 2мм', 0), (12, 'Стойка', 2)");
    Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
            "(1, 'Кронштейн', 10, 11), (2, 'Стойка', 12, 11)");
    // Route 1 gets the positions 1, 2 and 5, with a gap, while route 2 gets no operation at all.
    // The types 1, 2 and 4 are in use and 3 is not. The tests on proposed positions and on refused
    // deletion rest on this.
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech, "
            "orderby) values (1, 2, 1, 10.5, 10, 1, 1), (2, 1, 1, 4, 10, 1, 2), (3, 4, 0, 20, 10, 1, 5)");
    Db.Exec("select setval('mnf_operation.operation_id_seq', 100)");
    StartClient();
    // The operation dialog works for the route held here: a new operation takes its route and
    // product from it. Tests change RouteId to see what follows it and what does not.
    Route = Form33;
    Route->RouteId = 1;
    Route->ItemId = 10;
    OpenRoute(1);
  }
  static void OpenRoute(Integer RouteId)
  {
    TADOQuery* Ops = DataModule6->operation;
    // A new parameter value takes effect only when the query runs again, hence the close before
    // and the open after.
    Ops->Close();
    Ops->Parameters()->ParamByName(QStringLiteral("id_proc_tech"))->SetValue(RouteId);
    Ops->Open();
  }
  static TADOQuery* Types() { return DataModule6->operation_type; }
  static std::vector<testsupport::Row> TypeRows(const std::string& Where = "true")
  {
    testsupport::OdbcSession Db;
    // A missing description comes back as the text "<null>", so a test can tell NULL from an empty
    // string and can dereference the value either way.
    return Db.Rows("select s_caption, coalesce(s_description, '<null>') from mnf_operation.operation_type where " +
                   Where + " order by id");
  }
  static std::vector<testsupport::Row> OperationRows(const std::string& Where = "true")
  {
    testsupport::OdbcSession Db;
    // A price is kept at the scale it was given: read as the number it is.
    return Db.Rows("select id_type, id_state, trim_scale(price)::text, id_inventory_items, id_proc_tech, orderby "
                   "from mnf_operation.operation where " + Where + " order by id");
  }
  static void LocateType(const char* Name)
  {
    // No options are passed, so neither a partial nor a case-blind match is asked for: "Резка"
    // must not stop on "резка лазером". A failed ASSERT returns from this helper only, not from
    // the test that called it.
    ASSERT_TRUE(Types()->Locate(QStringLiteral("s_caption"), QString::fromUtf8(Name), {}));
  }
  // What the route dialog's "Добавить" does before it shows the dialog.
  static void PrepareNewOperation(Integer RouteId) { Form10->PrepareNewOperation(RouteId); }
  static void AfterNewOperation() { Form10->FinishNewOperation(); }
  // Picks the type through "...": the list opens in its pick mode and the
  // type is double-clicked.
  static void PickType(const char* Prefix)
  {
    // Queued before the click below, which returns only once the list has closed. The double click
    // goes to the top of the list, so the prefix must narrow it to the wanted type: "свар" leaves
    // only "Сварка O'Hara", and "Резка л" only "резка лазером".
    WhenActive(Form8, [Prefix] {
      EXPECT_EQ(Form8->Tag(), 1);
      EXPECT_FALSE(Form8->Button1->Visible());
      EXPECT_FALSE(Form8->Button3->Visible());
      EXPECT_TRUE(Form8->Button2->Default());
      EXPECT_TRUE(Form8->Edit1->Visible());
      EXPECT_TRUE(Form8->Edit1->Text().isEmpty());
      Form8->Edit1->SetText(QString::fromUtf8(Prefix));
      DoubleClickRow(Form8->DBGrid1, Form8->DBGrid1->CellRect(0, 0));
    });
    Form10->Button3->Click();
  }
  static void Type(TWinControl* Box, const QString& Text)
  {
    QWidget* W = Box->Widget();
    ASSERT_NE(W, nullptr);
    for (QChar C : Text) {
      // The event carries the character as its text and no key code, so the box has to judge the
      // key by its text. This also allows letters and signs that have no Qt key of their own.
      // sendEvent returns after delivery, so the caller can read the box at once.
      QKeyEvent Down(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
      QCoreApplication::sendEvent(W, &Down);
      QKeyEvent Up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(C));
      QCoreApplication::sendEvent(W, &Up);
    }
  }
  TForm33* Route = nullptr;
};

// ---------------------------------------------------------------------------
// The types book

TEST_F(Operations, SearchListsTypesThatBeginWithTheText)
{
  Types()->Open();
  struct Case { const char* Typed; int Rows; };
  // The match ignores case and is anchored at the start: "резка" finds "Резка" and "резка
  // лазером", but "лазер" finds nothing. An apostrophe and a percent sign count as plain
  // characters, and an empty box lists all four types.
  const Case Cases[] = {{"резка", 2}, {"РЕЗКА Л", 1}, {"лазер", 0}, {"Сварка O'", 1}, {"%", 0}, {"", 4}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Form8->Edit1->SetText(QString::fromUtf8(C.Typed));
    EXPECT_EQ(Types()->RecordCount(), C.Rows);
  }
}

TEST_F(Operations, AddAfterAChangeShowsEmptyBoxes)
{
  Types()->Open();
  LocateType("Гибка");
  // A change of "Гибка" is opened and cancelled first, so the editor has already held another
  // record's texts when the addition opens it. Without this step, empty boxes would prove nothing.
  Later([&] { Form9->Button2->Click(); });
  Form8->Button2->Click();
  WhenActive(Form9, [&] {
    // On this form Tag 1 goes with an addition and 2 with a change, whereas on the types list 1
    // means the pick mode.
    EXPECT_EQ(Form9->Tag(), 1);
    EXPECT_TRUE(Form9->Edit1->Text().isEmpty());
    EXPECT_TRUE(Form9->Edit2->Text().isEmpty());
    EXPECT_TRUE(Form9->Edit1->Focused()) << "the name box has the focus";
    // The blanks round the name are trimmed before it is stored. The description below holds a
    // quote and a whole statement, and must arrive in the table character for character as data.
    Form9->Edit1->SetText(QStringLiteral("  Покраска O'Neil "));
    Form9->Edit2->SetText(QStringLiteral("'); delete from mnf_operation.operation_type; --"));
    EXPECT_TRUE(SaveScreenshot(Form9, OutputPath(QStringLiteral("app_operation_type_editor.png"))));
    Form9->Button1->Click();
  });
  Form8->Button1->Click();
  EXPECT_FALSE(Form9->Showing());
  const auto Added = TypeRows("id > 100");
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_EQ(*Added[0][0], "Покраска O'Neil");
  EXPECT_EQ(*Added[0][1], "'); delete from mnf_operation.operation_type; --");
  EXPECT_EQ(Types()->RecordCount(), 5);
}

TEST_F(Operations, ChangeKeepsTheHighlightOnTheRecord)
{
  Types()->Open();
  LocateType("Резка");
  Later([&] {
    EXPECT_EQ(Form9->Tag(), 2);
    EXPECT_EQ(Std(Form9->Edit1->Text()), "Резка");
    EXPECT_EQ(Std(Form9->Edit2->Text()), "Гильотина");
    Form9->Edit1->SetText(QStringLiteral("Ювелирная резка"));   // moves to the end of the name order
    Form9->Edit2->Clear();
    Form9->Button1->Click();
  });
  Form8->Button2->Click();
  // The new name sorts last, so the record moves from its old place to row 4. The highlight must
  // follow the id and not stay at the old row number.
  EXPECT_EQ(Types()->FieldByName(QStringLiteral("id"))->AsInteger(), 2);
  EXPECT_EQ(Types()->RecNo(), Types()->RecordCount()) << "last in the name order";
  EXPECT_EQ(*TypeRows("id = 2").at(0)[0], "Ювелирная резка");
  // A cleared description is stored as an empty string and not as NULL, which TypeRows would have
  // shown as "<null>".
  EXPECT_EQ(*TypeRows("id = 2").at(0)[1], "");
  EXPECT_EQ(TypeRows().size(), 4u);
}

TEST_F(Operations, EmptyTypeNameIsRefused)
{
  Types()->Open();
  LocateType("Гибка");
  bool StillOpen = false;
  Later([&] {
    // A single blank counts as an empty name, because the text is trimmed before the check.
    Form9->Edit1->SetText(QStringLiteral(" "));
    Form9->Button1->Click();
    // Read before the cancel on the next line. After the modal call returns the editor is closed
    // in either case, so the refusal could no longer be seen.
    StillOpen = Form9->Showing();
    Form9->Button2->Click();
  });
  Form8->Button2->Click();
  EXPECT_TRUE(StillOpen);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены!");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
  EXPECT_EQ(*TypeRows("id = 1").at(0)[0], "Гибка");
}

TEST_F(Operations, DeleteAsksAndKeepsTypesInUse)
{
  testsupport::OdbcSession Db;
  // A type that no operation refers to, so the database lets it go. It is added before the list is
  // opened, since an open dataset would not show a row written by another session.
  Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (5, 'Зачистка')");
  Types()->Open();
  LocateType("Зачистка");
  const Integer RecNo = Types()->RecNo();
  Answer = [](const TMessageBoxRequest&) { return IDNO; };
  Form8->Button3->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Удалить строку?");
  EXPECT_EQ(Std(Boxes[0].Caption), "Удаление");
  EXPECT_EQ(TypeRows().size(), 5u);

  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  Form8->Button3->Click();
  EXPECT_TRUE(TypeRows("id = 5").empty());
  // The row number stays the same, so the highlight lands on the row that followed the deleted one
  // and does not jump to the top.
  EXPECT_EQ(Types()->RecNo(), RecNo);

  // Operations use "Гибка": the database refuses and the list stays.
  LocateType("Гибка");
  // The answer is still "yes", so the deletion gets as far as the server. Operation 2 has this
  // type, and the refusal comes out of Click as an exception.
  EXPECT_THROW(Form8->Button3->Click(), Exception);
  EXPECT_EQ(TypeRows("id = 1").size(), 1u);
  EXPECT_EQ(Std(Types()->FieldByName(QStringLiteral("s_caption"))->AsString()), "Гибка");
}

TEST_F(Operations, EmptyListIgnoresChangeDeleteAndPick)
{
  Types()->Open();
  Form8->Edit1->SetText(QStringLiteral("нет такой"));
  ASSERT_TRUE(Types()->IsEmpty());
  bool EditorShown = false;
  // No editor is expected. Should one open all the same, this closes it, so that the test fails
  // instead of hanging in a modal loop.
  Later([&] {
    EditorShown = Form9->Showing();
    if (EditorShown)
      Form9->Button2->Click();
  });
  Form8->Button2->Click();
  Form8->Button3->Click();
  Form8->SetTag(1);
  // A value that an empty pick must leave alone. Were the type read from a dataset without a
  // current row, this 3 would be overwritten.
  Form10->TypeId = 3;
  Form8->Button2->Click();
  EXPECT_EQ(Form10->TypeId, 3) << "an empty list picks nothing";
  EXPECT_FALSE(EditorShown);
  EXPECT_TRUE(Boxes.empty());
  // With no modal form opened, the callback given to Later may still be waiting. It refers to
  // EditorShown, a local of this test, so it has to run before the test returns.
  QCoreApplication::processEvents();
}

// The list has no close box; "Выход" and Escape leave it.
TEST_F(Operations, ListHasNoSystemMenu)
{
  EXPECT_FALSE(Form8->BorderIcons().Contains(biSystemMenu));
  EXPECT_FALSE(Form8->BorderIcons().Contains(biMinimize));
  EXPECT_TRUE(Form8->Button4->Cancel());
  EXPECT_TRUE(Form9->BorderIcons().Contains(biSystemMenu)) << "the editor keeps its own border";
}

// ---------------------------------------------------------------------------
// Picking a type for the operation dialog

TEST_F(Operations, PickFillsTheOperationDialogAndClosesTheList)
{
  PrepareNewOperation(1);
  // The pick happens inside the open operation dialog, so two modal forms are nested here. Once
  // the list has closed, it must have undone its pick mode: no default button, no search box and
  // its dataset closed.
  Later([&] {
    PickType("свар");
    EXPECT_FALSE(Form8->Showing());
    EXPECT_EQ(Std(Form10->Edit2->Text()), "Сварка O'Hara");
    EXPECT_EQ(Form10->TypeId, 4);
    EXPECT_FALSE(Form8->Button2->Default());
    EXPECT_FALSE(Form8->Edit1->Visible());
    EXPECT_FALSE(Types()->Active());
    Form10->Button2->Click();
  });
  Form10->ShowModal();
  AfterNewOperation();

  // The menu shows "Добавить" and "Удалить" again, but not the search box.
  SignIn([&] {
    // Checked shows that the callback really ran. If the command opened nothing, the expectations
    // inside it would be skipped without a failure.
    bool Checked = false;
    Later([&] {
      Checked = true;
      EXPECT_EQ(Form8->Tag(), 0);
      EXPECT_TRUE(Types()->Active());
      EXPECT_EQ(Types()->RecordCount(), 4) << "the pick's search left no filter behind";
      EXPECT_TRUE(Form8->Button1->Visible());
      EXPECT_TRUE(Form8->Button3->Visible());
      EXPECT_FALSE(Form8->Edit1->Visible());
      Form8->Button4->Click();
    });
    Form1->N6->Click();
    EXPECT_TRUE(Checked);
    EXPECT_FALSE(Types()->Active());
  });
}

// ---------------------------------------------------------------------------
// The operation dialog

TEST_F(Operations, NewOperationIsProposedTheNextPosition)
{
  struct Case { Integer RouteId; const char* Proposed; };
  // The proposal is the highest position plus one, not the number of operations plus one: route 1
  // holds 1, 2 and 5, so it gets 6 and not 4. A route without operations starts at 1.
  const Case Cases[] = {{1, "6"}, {2, "1"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.RouteId);
    PrepareNewOperation(C.RouteId);
    EXPECT_EQ(Std(Form10->Edit1->Text()), C.Proposed);
    AfterNewOperation();
  }
}

TEST_F(Operations, NewOperationIsStoredWithTheRouteAndItsProduct)
{
  PrepareNewOperation(1);
  WhenActive(Form10, [&] {
    EXPECT_TRUE(Form10->Button1->Focused()) << "\"Записать\" has the focus";
    EXPECT_EQ(Form10->cb_operation_state->Items()->Count(), 2) << "results with id below 2 only";
    PickType("Гиб");
    Form10->cb_operation_state->SetKeyValue(0);
    Form10->Edit3->SetText(QStringLiteral("12,5"));
    EXPECT_TRUE(SaveScreenshot(Form10, OutputPath(QStringLiteral("app_operation.png"))));
    Form10->Button1->Click();
  });
  Form10->ShowModal();
  AfterNewOperation();
  EXPECT_TRUE(Boxes.empty());
  // Product 10 and route 1 come from the route, and position 6 is the proposed one, left as it
  // was. The price typed with a decimal comma reads back as 12.5.
  const auto Added = OperationRows("id > 100");
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_EQ(*Added[0][0], "1");
  EXPECT_EQ(*Added[0][1], "0");
  EXPECT_EQ(*Added[0][2], "12.5");
  EXPECT_EQ(*Added[0][3], "10");
  EXPECT_EQ(*Added[0][4], "1");
  EXPECT_EQ(*Added[0][5], "6");
  EXPECT_EQ(DataModule6->operation->RecordCount(), 4) << "the route's list was reopened";
}

TEST_F(Operations, PricesAreWrittenAsNumbers)
{
  struct Case { const char* Typed; const char* Stored; };
  // An empty price is stored as zero. Comma and point both separate decimals, and digits may be
  // absent on either side, so ",5" gives 0.5 and "8," gives 8.
  const Case Cases[] = {{"", "0"}, {"7", "7"}, {"3.25", "3.25"}, {",5", "0.5"}, {"8,", "8"}};
  Integer Id = 100;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    PrepareNewOperation(2);
    Form10->TypeId = 2;
    Form10->Edit2->SetText(QStringLiteral("Резка"));
    Form10->cb_operation_state->SetKeyValue(1);
    Form10->Edit3->SetText(QString::fromUtf8(C.Typed));
    Form10->Button1->Click();
    AfterNewOperation();
    // Each case adds one row, and the sequence starts after 100, so the ids run 101, 102 and on. A
    // case that stored nothing finds no row under its id.
    const auto Added = OperationRows("id = " + std::to_string(++Id));
    ASSERT_EQ(Added.size(), 1u);
    EXPECT_EQ(*Added[0][2], C.Stored);
  }
}

// A new operation needs a type and a result, and what was pasted into the
// number boxes must be a number; each refusal keeps the dialog and writes
// nothing.
TEST_F(Operations, IncompleteOrNonNumericOperationIsRefused)
{
  const String Filled = QStringLiteral("Все поля должны быть заполнены!");
  struct Case { const char* What; std::function<void()> Spoil; String Message; };
  const Case Cases[] = {
    {"no position", [] { Form10->Edit1->Clear(); }, Filled},
    {"type left from an earlier operation", [] { Form10->Edit2->Clear(); Form10->TypeId = 1; }, Filled},
    {"no type ever", [] { Form10->Edit2->SetText(QStringLiteral("x")); Form10->TypeId = 0; }, Filled},
    {"no result", [] { Form10->cb_operation_state->SetKeyValue(-1); }, Filled},
    {"result cleared", [] { Form10->cb_operation_state->SetKeyValue(Null); }, Filled},
    {"pasted position", [] { Form10->Edit1->SetText(QStringLiteral("1a")); },
     QStringLiteral("В поле \"№ по порядку\" должно быть число, а введено \"1a\".")},
    {"position too large", [] { Form10->Edit1->SetText(QStringLiteral("99999999999")); },
     QStringLiteral("Число \"99999999999\" не помещается в поле \"№ по порядку\" (можно от 0 до 999999999).")},
    {"position with decimals", [] { Form10->Edit1->SetText(QStringLiteral("2,5")); },
     QStringLiteral("В поле \"№ по порядку\" должно быть целое число, а введено \"2,5\".")},
    {"pasted price", [] { Form10->Edit3->SetText(QStringLiteral("1,2,3")); },
     QStringLiteral("В поле \"Цена\" должно быть число, а введено \"1,2,3\".")},
    {"price with a blank", [] { Form10->Edit3->SetText(QStringLiteral("12 5")); },
     QStringLiteral("В поле \"Цена\" должно быть число, а введено \"12 5\".")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Boxes.clear();
    PrepareNewOperation(1);
    Form10->TypeId = 2;
    Form10->Edit2->SetText(QStringLiteral("Резка"));
    Form10->cb_operation_state->SetKeyValue(1);
    Form10->Edit3->SetText(QStringLiteral("5"));
    // Runs last, over a complete and valid entry, so the one message expected below can only come
    // from what this case spoiled.
    C.Spoil();
    bool StillOpen = false;
    Later([&] {
      Form10->Button1->Click();
      StillOpen = Form10->Showing();
      Form10->Button2->Click();
    });
    Form10->ShowModal();
    AfterNewOperation();
    EXPECT_TRUE(StillOpen);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), Std(C.Message));
    EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    EXPECT_TRUE(OperationRows("id > 100").empty());
  }
}

// Keys typed into the number boxes: letters never get in; every key that may
// stand in a number does, to be read whole on "Записать".
TEST_F(Operations, NumberBoxesTakeOnlyWhatTheyAllow)
{
  PrepareNewOperation(1);
  Later([&] {
    Form10->Edit1->Clear();
    Form10->Edit1->SetFocus();
    Type(Form10->Edit1, QStringLiteral("1a2,б3"));
    // The position box takes digits only, so the comma is dropped along with the letters.
    EXPECT_EQ(Std(Form10->Edit1->Text()), "123");
    Form10->Edit3->SetFocus();
    Type(Form10->Edit3, QStringLiteral("1x2,5.ф-7"));
    // The price box also lets comma, point and minus through, even where the result is no number.
    // Whether the text as a whole makes sense is decided on "Записать", not key by key.
    EXPECT_EQ(Std(Form10->Edit3->Text()), "12,5.-7");
    Form10->Button2->Click();
  });
  Form10->ShowModal();
  AfterNewOperation();
}

// The price of an operation, typed key by key over the proposed one or
// pasted, as a person enters it: numeric(15,4) keeps it exactly, or one
// message names the box and the limit, the dialog stays with the text, and
// nothing is written. Nothing is rounded on its way to the server.
TEST_F(Operations, PriceTypedOrPastedIsStoredExactlyOrRefused)
{
  enum TWay { Typed, Pasted };
  struct Case { TWay Way; String Input; const char* Stored; String Message; };
  const auto Below = [](const char* T) {
    return QStringLiteral("В поле \"Цена\" число не меньше 0, а введено \"%1\".").arg(QString::fromUtf8(T));
  };
  const auto Decimals = [](const char* T) {
    return QStringLiteral("В поле \"Цена\" не больше 4 знаков после запятой, а введено \"%1\".").arg(QString::fromUtf8(T));
  };
  // A null Stored marks a refusal. Four decimals pass and five do not: "1,0005" is kept, "1,00005"
  // is refused. Blanks between thousands, plain, no-break or narrow, are dropped, so "1 234,50"
  // gives 1234.5. The minus sign U+2212 is read like a hyphen, so it meets the message for numbers
  // below zero. An exponent is allowed as long as the value fits: "1e2" gives 100, "1e20" is too
  // large.
  const Case Cases[] = {
    {Typed, QStringLiteral("-5"), nullptr, Below("-5")},
    {Typed, QStringLiteral("-"), nullptr, QStringLiteral("В поле \"Цена\" должно быть число, а введено \"-\".")},
    {Typed, QStringLiteral("1.005"), "1.005", String()},
    {Typed, QStringLiteral("100.001"), "100.001", String()},
    {Typed, QStringLiteral("1e20"), nullptr,
     QStringLiteral("Число \"1e20\" не помещается в поле \"Цена\" (можно от 0 до 99999999999,9999).")},
    {Pasted, QStringLiteral("1e2"), "100", String()},
    {Typed, QStringLiteral("1,00005"), nullptr, Decimals("1,00005")},
    {Pasted, QStringLiteral("1,00015"), nullptr, Decimals("1,00015")},
    {Typed, QStringLiteral("0,00001"), nullptr, Decimals("0,00001")},
    {Typed, QStringLiteral("1,0005"), "1.0005", String()},
    {Typed, QStringLiteral("1 234,50"), "1234.5", String()},
    {Typed, QStringLiteral("1\u00A0234,50"), "1234.5", String()},
    {Pasted, QStringLiteral("1 234,50"), "1234.5", String()},
    {Pasted, QStringLiteral("1\u00A0234,50"), "1234.5", String()},
    {Pasted, QStringLiteral("1\u202F234,50"), "1234.5", String()},
    {Pasted, QStringLiteral("\u22125"), nullptr, Below("\u22125")},
    {Typed, QStringLiteral("\u22125"), nullptr, Below("\u22125")},
    {Pasted, QStringLiteral("99999999999,9999"), "99999999999.9999", String()},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE((C.Way == Typed ? "typed " : "pasted ") + Std(C.Input));
    Boxes.clear();
    PrepareNewOperation(1);
    Form10->TypeId = 2;
    Form10->Edit2->SetText(QStringLiteral("Резка"));
    Form10->cb_operation_state->SetKeyValue(1);
    Form10->Edit3->SetText(QStringLiteral("5"));
    bool StillOpen = false;
    String Kept;
    Later([&] {
      Form10->Edit3->SetFocus();
      // The box still holds the 5 set above. Selecting it makes the first key or the paste replace
      // it instead of adding to it.
      Form10->Edit3->SelectAll();
      if (C.Way == Typed) {
        Type(Form10->Edit3, C.Input);
      } else {
        Clipboard()->SetAsText(C.Input);
        // Ctrl+V carries the control character 0x16 as its text. The box's key filter must let it
        // pass, or nothing would be pasted.
        gui_test::Key(Form10->Edit3, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
      }
      Kept = Form10->Edit3->Text();
      Form10->Button1->Click();
      StillOpen = Form10->Showing();
      // An accepted price closes the dialog by itself, so only a refused one is left to cancel.
      if (StillOpen) {
        EXPECT_EQ(Std(Form10->Edit3->Text()), Std(Kept)) << "the text stays for mending";
        Form10->Button2->Click();
      }
    });
    Form10->ShowModal();
    AfterNewOperation();
    const auto Added = OperationRows("id > 100");
    if (C.Stored) {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(Std(Kept), Std(C.Input)) << "no key was dropped";
      ASSERT_EQ(Added.size(), 1u);
      EXPECT_EQ(*Added[0][2], C.Stored);
      testsupport::OdbcSession Db;
      // Removes the stored row, so the next case again finds either exactly one row above id 100
      // or none.
      Db.Exec("delete from mnf_operation.operation where id > 100");
    } else {
      EXPECT_TRUE(StillOpen);
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes[0].Text), Std(C.Message));
      EXPECT_TRUE(Added.empty());
    }
  }
}

// "Изменить" in the route dialog; the change keeps the route.
TEST_F(Operations, ChangeUpdatesTheCurrentOperation)
{
  TADOQuery* Ops = DataModule6->operation;
  // Moves the shared dataset to operation 2, since the change is written to its current row.
  ASSERT_TRUE(Ops->Locate(QStringLiteral("id"), 2, {}));
  // Tag 0 puts the dialog in its change mode. The boxes are then filled from the current row, as
  // there is no PrepareNewOperation for a change. The results dataset is opened before its key is
  // set, so that the box can show the caption that belongs to the key.
  Form10->SetTag(0);
  Form10->TypeId = Ops->FieldByName(QStringLiteral("id_type"))->AsInteger();
  Form10->Edit1->SetText(Ops->FieldByName(QStringLiteral("orderby"))->AsString());
  Form10->Edit2->SetText(Ops->FieldByName(QStringLiteral("s_type"))->AsString());
  Form10->Edit3->SetText(Ops->FieldByName(QStringLiteral("price"))->AsString());
  Form10->operation_state->Open();
  Form10->cb_operation_state->SetKeyValue(Ops->FieldByName(QStringLiteral("id_state"))->AsString());
  Route->RouteId = 2;   // the update never moves an operation to another route
  Later([&] {
    EXPECT_EQ(Std(Form10->cb_operation_state->Text()), "Заготовки");
    PickType("Резка л");
    Form10->Edit1->SetText(QStringLiteral("3"));
    Form10->Edit3->SetText(QStringLiteral("4,75"));
    Form10->Button1->Click();
  });
  Form10->ShowModal();
  Form10->operation_state->Close();
  const auto Changed = OperationRows("id = 2");
  EXPECT_EQ(*Changed.at(0)[0], "3");
  EXPECT_EQ(*Changed.at(0)[1], "1");
  EXPECT_EQ(*Changed.at(0)[2], "4.75");
  // Still route 1, although RouteId was set to 2 before the dialog was shown.
  EXPECT_EQ(*Changed.at(0)[4], "1");
  EXPECT_EQ(*Changed.at(0)[5], "3");
  EXPECT_EQ(OperationRows().size(), 3u);
}

// ---------------------------------------------------------------------------
// The norms grid

class Norms : public Operations {
protected:
  void SetUp() override
  {
    // The base seed has to come first: it creates operation 3, which the next line looks up, and
    // starts the client that owns the dataset.
    Operations::SetUp();
    ASSERT_TRUE(DataModule6->operation->Locate(QStringLiteral("id"), 3, {}));
    testsupport::OdbcSession Db;
    // A norm of operation 1, not of the operation under test. It stays first in NormRows, so the
    // tests find their own row at index 1 and can see whether a foreign norm was touched.
    Db.Exec("insert into accounts_dep.norm(o_id, norma, price, prize) values (1, 50, 1.5, 10)");
  }
  static void OpenFor(Integer OperationId)
  {
    // The table holds the norms of all operations, and only this filter limits the grid to one. A
    // row stored without its o_id would therefore vanish from the grid.
    Form22->norm->SetFilter(QStringLiteral("o_id=") + QString::number(OperationId));
    Form22->norm->SetFilteredValue(true);
    Form22->norm->Open();
  }
  static std::vector<testsupport::Row> NormRows()
  {
    testsupport::OdbcSession Db;
    // Reads the whole table without the grid's filter, so a row that lost its operation still
    // appears, with "<null>" in the first column.
    return Db.Rows("select coalesce(o_id::text, '<null>'), norma, price, prize from accounts_dep.norm order by id");
  }
  static void Enter(Integer Column) { Form22->DBGrid1->SetSelectedIndex(Column); }
  // Shows the grid (what was put in Later runs inside), then answers the
  // rows stored.
  static std::vector<testsupport::Row> ShowAndReadBack()
  {
    Form22->ShowModal();
    Form22->norm->Close();
    return NormRows();
  }
};

TEST_F(Norms, ANewRowBelongsToTheOperation)
{
  OpenFor(3);
  ASSERT_TRUE(Form22->norm->IsEmpty());
  Later([&] {
    Form22->DBGrid1ColEnter(Form22->DBGrid1);   // the first column, entered on an empty table
    EXPECT_EQ(Form22->norm->State(), dsInsert);
    Form22->norm->FieldByName(QStringLiteral("norma"))->SetAsInteger(120);
    Form22->norm->FieldByName(QStringLiteral("price"))->SetAsFloat(2.5);
    Enter(1);   // leaving the column posts the row
    EXPECT_EQ(Form22->norm->State(), dsEdit) << "the next column edits the posted row";
    Form22->norm->FieldByName(QStringLiteral("prize"))->SetAsInteger(15);
    Enter(2);
    EXPECT_TRUE(SaveScreenshot(Form22, OutputPath(QStringLiteral("app_norms.png"))));
    Form22->Button1->Click();
  });
  const auto Rows = ShowAndReadBack();
  // Two rows are the seeded norm and one new one. Going back to the posted row for the prize must
  // update it and not add a third.
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(*Rows[1][0], "3");
  EXPECT_EQ(*Rows[1][1], "120");
  EXPECT_EQ(*Rows[1][2], "2.5");
  EXPECT_EQ(*Rows[1][3], "15");
  EXPECT_EQ(DataModule6->operation->FieldByName(QStringLiteral("id"))->AsInteger(), 3)
    << "the route's list comes back on its row";
}

// A new row gets its operation however it is posted: "Сохранить" straight
// after typing, or the arrow key moving off it with no column left and no
// button pressed. Without it the filter would never show the row again.
TEST_F(Norms, ANewRowKeepsTheOperationHoweverItIsPosted)
{
  struct Case { const char* How; std::function<void()> Post; };
  const Case Cases[] = {
    {"Сохранить", [] { Form22->norm->FieldByName(QStringLiteral("norma"))->SetAsInteger(45); }},
    {"arrow key",
     [] {
       TDBGrid* Grid = Form22->DBGrid1;
       // Worked out anew for each key. The first digit goes to the grid and opens the cell's
       // editor, and from then on the editor has to receive the keys.
       auto Focus = [Grid]() -> TWinControl* {
         return Grid->EditorMode() ? static_cast<TWinControl*>(Grid->InplaceEditor()) : Grid;
       };
       gui_test::Type(Focus(), QStringLiteral("4"));
       gui_test::Type(Focus(), QStringLiteral("5"));
       gui_test::Key(Focus(), Qt::Key_Up);
       EXPECT_EQ(Form22->norm->State(), dsBrowse) << "the move posted the row";
       EXPECT_EQ(Form22->norm->RecordCount(), 1) << "the filter still shows the row";
     }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.How);
    testsupport::OdbcSession Db;
    // "is distinct from" also matches a NULL o_id, which "<>" would skip. A row that lost its
    // operation in one case thus cannot spoil the count of the next.
    Db.Exec("delete from accounts_dep.norm where o_id is distinct from 1");
    OpenFor(3);
    Later([&] {
      Form22->DBGrid1->SetFocus();
      Form22->DBGrid1ColEnter(Form22->DBGrid1);   // the first column, entered on an empty table
      ASSERT_EQ(Form22->norm->State(), dsInsert);
      C.Post();
      // In the first case the row is still being inserted at this point, so the button itself has
      // to post it. In the second the arrow key has already done so.
      Form22->Button1->Click();
    });
    const auto Rows = ShowAndReadBack();
    ASSERT_EQ(Rows.size(), 2u);
    EXPECT_EQ(*Rows[1][0], "3");
    EXPECT_EQ(*Rows[1][1], "45");
  }
}

// What a user types into the grid's cells is what "Сохранить" stores.
TEST_F(Norms, TypedCellsAreSaved)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into accounts_dep.norm(o_id, norma, price, prize) values (3, 10, 1, 0)");
  OpenFor(3);
  Later([&] {
    TDBGrid* Grid = Form22->DBGrid1;
    Grid->SetFocus();
    auto Focus = [Grid]() -> TWinControl* {
      return Grid->EditorMode() ? static_cast<TWinControl*>(Grid->InplaceEditor()) : Grid;
    };
    auto TypeIn = [&](const char* Text) {
      // One character per call, so that Focus is asked again after the key that opens the editor.
      for (QChar C : QString::fromUtf8(Text))
        gui_test::Type(Focus(), QString(C));
    };
    TypeIn("75");
    ASSERT_TRUE(Grid->EditorMode());
    gui_test::Key(Focus(), Qt::Key_Tab);
    TypeIn("1,75");
    gui_test::Key(Focus(), Qt::Key_Tab);
    TypeIn("12");
    // the press moves the focus to the button before its click runs
    Form22->Button1->SetFocus();
    Form22->Button1->Click();
  });
  // The typed values replace the old ones: 10 becomes 75, the price 1 becomes 1.75 and the prize 0
  // becomes 12.
  const auto Rows = ShowAndReadBack();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(*Rows[1][0], "3");
  EXPECT_EQ(*Rows[1][1], "75");
  EXPECT_EQ(*Rows[1][2], "1.75");
  EXPECT_EQ(*Rows[1][3], "12");
}

TEST_F(Norms, TheLastRowCannotBeDeleted)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into accounts_dep.norm(o_id, norma, price, prize) values (3, 10, 1, 0), (3, 20, 2, 0)");
  OpenFor(3);
  ASSERT_EQ(Form22->norm->RecordCount(), 2);
  Form22->norm->First();
  Form22->Button2->Click();
  EXPECT_EQ(Form22->norm->RecordCount(), 1);
  // The second click must do nothing. The last row is judged by the filtered grid and not by the
  // table, which still holds the norm of operation 1.
  Form22->Button2->Click();
  EXPECT_EQ(Form22->norm->RecordCount(), 1);
  Form22->norm->Close();
  const auto Rows = NormRows();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(*Rows[0][0], "1") << "another operation's norm is untouched";
  // The row with norma 10 was current and went first, so the one with 20 is left.
  EXPECT_EQ(*Rows[1][1], "20");
}

}  // namespace
