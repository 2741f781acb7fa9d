// StaffPositionsTest.cpp: the staff positions book: search, add, change,
// delete with its question and the database's refusal, the department box
// and its wheel.
#include "tests/app/AppTestSupport.h"

#include "app/Unit26.h"
#include "app/Unit27.h"
#include "app/Unit6.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screenshot.h"

#include <QCoreApplication>

namespace {

using namespace apptest;

// Drives the staff positions list (Form26) and its editor (Form27) through their own buttons and
// compares what the controls show with what a separate ODBC session reads from the table. SetUp
// seeds departments, positions and one worker, then starts the client and opens the list. Steps
// meant for the open editor are handed to Later before the click that opens it, and the checks on
// the outcome follow that click. Message boxes are collected in Boxes, and Answer supplies the
// reply to a question.
class StaffPositions : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values "
            "(1, 'Администрация', 0, -1, ''), (2, 'Бухгалтерия', 0, -1, ''), (3, 'Цех №1', 0, -1, '')");
    // The rows differ on purpose: two names share a prefix in different case, one holds an
    // apostrophe (doubled for SQL), and only position 2 has an end date, so a change that lost it
    // would show.
    Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department, d_begin, d_end) values "
            "(1, 'Директор', 'Руководство', 1, '2020-01-01', NULL), "
            "(2, 'Мастер', 'Смена', 3, '2021-02-03', '2030-12-31'), "
            "(3, 'мастер участка', NULL, 3, NULL, NULL), "
            "(4, 'Оператор O''Neil', NULL, 2, NULL, NULL)");
    // Rows inserted with explicit ids do not advance the sequence. Set to 100, it gives 101 next,
    // so an added position cannot collide with ids 1 to 4 and is found by "id > 100".
    Db.Exec("select setval('hrms_staffpos.staffpos_id_seq', 100)");
    // A worker holds position 1, so the database refuses to delete it.
    Db.Exec("insert into adm_role.roles(id, s_name, s_caption, b_active) values (1, 'worker', 'Рабочий', true)");
    Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
            "values (1, 'Иванов Иван Иванович', 1, 1, 1)");
    StartClient();
    List()->Open();
  }
  static TADOQuery* List() { return DataModule6->staffpos; }
  static String Caption() { return List()->FieldByName(QStringLiteral("s_caption"))->AsString(); }
  // Reads the stored rows past the client's own dataset. Nullable text and dates come back as
  // "<null>", so a test can dereference and compare them; ordering by id keeps the row indexes
  // stable. Where goes into the statement as written.
  static std::vector<testsupport::Row> Rows(const std::string& Where = "true")
  {
    testsupport::OdbcSession Db;
    return Db.Rows("select s_caption, coalesce(s_description, '<null>'), id_department, "
                   "coalesce(d_begin::text, '<null>'), coalesce(d_end::text, '<null>') "
                   "from hrms_staffpos.staffpos where " + Where + " order by id");
  }
  static void Locate(const char* Name)
  {
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(List()->Locate(QStringLiteral("s_caption"), QString::fromUtf8(Name), {}));
  }
};

TEST_F(StaffPositions, SearchIsALiteralPrefixOfTheName)
{
  struct Case { const char* Typed; int Rows; };
  // "мастер" finds both "Мастер" and "мастер участка", so case is ignored. "%" and "_" would be
  // wildcards in a LIKE pattern: "_астер" would then find those two rows instead of none. Empty
  // text lists all four.
  const Case Cases[] = {{"мастер", 2}, {"МАСТЕР У", 1}, {"Оператор O'", 1}, {"%", 0}, {"_астер", 0}, {"", 4}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Form26->Edit1->SetText(QString::fromUtf8(C.Typed));
    EXPECT_EQ(List()->RecordCount(), C.Rows);
  }
}

TEST_F(StaffPositions, AddStoresANewPositionAndKeepsTheDepartmentChoice)
{
  // The box keeps the department of the position opened last.
  Locate("Мастер");
  // This first visit is cancelled; it serves only to leave department 3 in the box for the check
  // of KeyValue below.
  Later([&] { Form27->Button2->Click(); });
  Form26->Button2->Click();

  Later([&] {
    EXPECT_EQ(Form27->Tag(), 1);
    EXPECT_TRUE(Form27->Edit1->Text().isEmpty());
    EXPECT_TRUE(Form27->Edit2->Text().isEmpty());
    EXPECT_EQ(Form27->p_department->KeyValue().AsInteger(), 3);
    EXPECT_TRUE(Form27->cb_department->Active());
    // The outer spaces must be gone from the stored row, which is compared with "Кладовщик" and
    // "Склад".
    Form27->Edit1->SetText(QStringLiteral("  Кладовщик  "));
    Form27->Edit2->SetText(QStringLiteral(" Склад "));
    Form27->p_department->SetKeyValue(2);
    EXPECT_TRUE(SaveScreenshot(Form27, OutputPath(QStringLiteral("app_staff_position_editor.png"))));
    Form27->Button1->Click();
  });
  Form26->Button1->Click();
  EXPECT_FALSE(Form27->Showing());
  const auto Added = Rows("id > 100");
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_EQ(*Added[0][0], "Кладовщик");
  EXPECT_EQ(*Added[0][1], "Склад");
  EXPECT_EQ(*Added[0][2], "2");
  EXPECT_EQ(*Added[0][3], "<null>") << "the book never writes the validity dates";
  EXPECT_TRUE(List()->Active());
  EXPECT_EQ(List()->RecordCount(), 5);
}

TEST_F(StaffPositions, AddWithoutADepartmentStoresDepartmentZero)
{
  Later([&] {
    // The box may still hold an earlier department, so it is cleared explicitly. A Null key is
    // accepted and stored as 0; Rows does not wrap this column, so the "0" is the real value.
    Form27->p_department->SetKeyValue(Null);
    Form27->Edit1->SetText(QStringLiteral("Стажёр"));
    Form27->Button1->Click();
  });
  Form26->Button1->Click();
  EXPECT_EQ(*Rows("id > 100").at(0)[2], "0");
}

// The renamed position moves in the list sorted by name: the highlight
// goes with it.
TEST_F(StaffPositions, ChangeKeepsTheHighlightOnTheRecordAndKeepsTheDates)
{
  Locate("Мастер");
  Later([&] {
    EXPECT_EQ(Form27->Tag(), 0);
    EXPECT_EQ(Std(Form27->Edit1->Text()), "Мастер");
    EXPECT_EQ(Std(Form27->Edit2->Text()), "Смена");
    EXPECT_EQ(Std(Form27->p_department->Text()), "Цех №1");
    Form27->Edit1->SetText(QStringLiteral("Ящик O'Brien"));   // moves to the end of the name order
    // The text must be stored character for character. Had it run as SQL, the count of four rows
    // below would fail.
    Form27->Edit2->SetText(QStringLiteral("'; delete from hrms_staffpos.staffpos; --"));
    Form27->p_department->SetKeyValue(1);
    Form27->Button1->Click();
  });
  Form26->Button2->Click();
  EXPECT_EQ(Std(Caption()), "Ящик O'Brien");
  EXPECT_EQ(List()->RecNo(), List()->RecordCount()) << "last in the name order";
  const auto Changed = Rows("id = 2");
  EXPECT_EQ(*Changed.at(0)[0], "Ящик O'Brien");
  EXPECT_EQ(*Changed.at(0)[1], "'; delete from hrms_staffpos.staffpos; --");
  EXPECT_EQ(*Changed.at(0)[2], "1");
  EXPECT_EQ(*Changed.at(0)[3], "2021-02-03");
  EXPECT_EQ(*Changed.at(0)[4], "2030-12-31");
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_FALSE(Form27->cb_department->Active()) << "the list closes the editor's table after a change";
}

TEST_F(StaffPositions, EmptyNameIsRefused)
{
  Locate("Директор");
  bool StillOpen = false;
  Later([&] {
    // Spaces alone count as an empty name.
    Form27->Edit1->SetText(QStringLiteral("  "));
    Form27->Button1->Click();
    // Taken while the editor is up, because Button2 closes it next and a check after the outer
    // click could not tell a refusal from a save.
    StillOpen = Form27->Showing();
    Form27->Button2->Click();
  });
  Form26->Button2->Click();
  EXPECT_TRUE(StillOpen);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены!");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
  // Masking compares just the icon bits, so other flags in the request do not matter.
  EXPECT_EQ(Boxes[0].Flags & MB_ICONERROR, UINT(MB_ICONERROR));
  EXPECT_EQ(*Rows("id = 1").at(0)[0], "Директор");
}

TEST_F(StaffPositions, DeleteAsksAndTheDatabaseMayRefuse)
{
  Locate("Мастер");
  const Integer RecNo = List()->RecNo();
  Answer = [](const TMessageBoxRequest&) { return IDNO; };
  Form26->Button3->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Удалить строку?");
  EXPECT_EQ(Std(Boxes[0].Caption), "Удаление");
  EXPECT_EQ(Boxes[0].Flags & (MB_YESNO | MB_ICONQUESTION), UINT(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Rows().size(), 4u);

  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  Form26->Button3->Click();
  EXPECT_TRUE(Rows("id = 2").empty());
  // The highlight keeps its position number, now held by another record, instead of jumping to the
  // start of the list.
  EXPECT_EQ(List()->RecNo(), RecNo);

  // A position a worker holds stays; the refusal goes to the error dialog.
  Locate("Директор");
  // Answer still returns IDYES from the step above, so the question is confirmed and the
  // database's refusal leaves Click as an exception. The row and the highlight must both survive
  // it.
  EXPECT_THROW(Form26->Button3->Click(), Exception);
  EXPECT_EQ(Rows("id = 1").size(), 1u);
  EXPECT_EQ(Std(Caption()), "Директор");
}

TEST_F(StaffPositions, EmptyListIgnoresChangeAndDelete)
{
  Form26->Edit1->SetText(QStringLiteral("нет такой"));
  ASSERT_TRUE(List()->IsEmpty());
  bool EditorShown = false;
  // No editor is expected here; should one open, this records it and closes it so that the click
  // can return.
  Later([&] {
    EditorShown = Form27->Showing();
    if (EditorShown)
      Form27->Button2->Click();
  });
  Form26->Button2->Click();
  Form26->Button3->Click();
  EXPECT_FALSE(EditorShown);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Rows().size(), 4u);
  // Handles events still queued while EditorShown, which the callback holds by reference, is
  // alive.
  QCoreApplication::processEvents();
}

// The wheel over the editor moves the department box one row per notch
// while the box has the focus, and does nothing to it otherwise.
TEST_F(StaffPositions, WheelMovesTheFocusedDepartmentBox)
{
  Locate("Оператор O'Neil");
  Later([&] {
    ASSERT_EQ(Std(Form27->p_department->Text()), "Бухгалтерия");
    Form27->Edit1->SetFocus();
    TurnWheel(Form27->Edit1, -1);
    EXPECT_EQ(Std(Form27->p_department->Text()), "Бухгалтерия");
    Form27->p_department->SetFocus();
    // A negative turn goes down the list and a positive one up: -1 takes department 2 to 3, then 2
    // notches take 3 back to 1, which Button1 saves.
    TurnWheel(Form27->p_department, -1);
    EXPECT_EQ(Std(Form27->p_department->Text()), "Цех №1");
    TurnWheel(Form27->p_department, 2);
    EXPECT_EQ(Std(Form27->p_department->Text()), "Администрация");
    EXPECT_EQ(Form27->p_department->KeyValue().AsInteger(), 1);
    Form27->Button1->Click();
  });
  Form26->Button2->Click();
  EXPECT_EQ(*Rows("id = 4").at(0)[2], "1");
}

}  // namespace
