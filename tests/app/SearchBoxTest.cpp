// SearchBoxTest.cpp: the search box of every book's list, typed into as a
// user types: letters filter the list, Up and Down move it while the box
// keeps its text, and no other key edits the box.
#include "tests/app/AppTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Unit26.h"
#include "app/Unit30.h"
#include "app/Unit34.h"
#include "app/Unit4.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/Unit8.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screenshot.h"

namespace {

using namespace apptest;

// Fills the tables behind six lists over a separate database session, starts the client, then
// sends simulated keys to each form's search box while the form is shown modally. One table of
// cases feeds one loop, so the forms all meet the same expectations: 4 rows unfiltered, 3 after
// the case's text, 0 after one more letter, 4 once cleared. Seed rows and typed texts depend on
// each other, so a change to either must keep that 3 to 1 split.
class SearchBox : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values "
            "(1, 'Цех №1', 0, -1, ''), (2, 'Цех №2', 0, -1, ''), (3, 'Цех №3', 0, -1, ''), "
            "(4, 'Склад', 0, 2, 'Склад сырья')");
    Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, id_department) values "
            "(1, 'Мастер', 1), (2, 'Мастер смены', 1), (3, 'Мастер участка', 2), (4, 'Токарь', 2)");
    Db.Exec("insert into adm_role.roles(id, s_name, s_caption, b_active) values (1, 'worker', 'Рабочий', true)");
    // These rows use the position, department and role ids inserted above. "Петрова" also begins
    // with "Петров", so it counts among the three.
    Db.Exec("insert into cmn_contractor.person(id, s_caption, b_employee, id_staffpos, id_department, id_role) "
            "values (1, 'Петров Антон', true, 1, 1, 1), (2, 'Петров Борис', true, 2, 1, 1), "
            "(3, 'Петрова Вера', true, 3, 2, 1), (4, 'Иванов Иван', true, 4, 2, 1)");
    // No full caption begins with "Альфа", so only a match on s_caption gives three rows.
    Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values "
            "(1, 'Альфа', 'ООО Альфа'), (2, 'Альфа-Металл', 'АО Альфа-Металл'), (3, 'Альфа-Сервис', 'ИП Альфа'), "
            "(4, 'Бета', 'АО Бета')");
    // Rows already in the table would upset the count of 4 that the test asserts.
    Db.Exec("delete from mnf_operation.operation_type");
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values "
            "(1, 'Резка'), (2, 'Резка лазером'), (3, 'Резка плазмой'), (4, 'Гибка')");
    Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type) values "
            "(10, 'Кронштейн А', 2), (11, 'Кронштейн Б', 2), (12, 'Кронштейн В', 2), (13, 'Стойка', 2), "
            "(14, 'Лист', 0)");
    // Route captions all begin with "ТП", so typing "Кронштейн" has to match the marka of items 10
    // to 12; route 4 makes "Стойка" and drops out.
    Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
            "(1, 'ТП 1', 10, 14), (2, 'ТП 2', 11, 14), (3, 'ТП 3', 12, 14), (4, 'ТП 4', 13, 14)");
    StartClient();
  }
};

// Each list: three rows begin with the typed text, one does not.
TEST_F(SearchBox, TypingFiltersArrowsMoveAndOtherKeysAreConsumed)
{
  struct Case { const char* List; TForm* Form; TEdit* Box; TADOQuery* Rows; const char* Typed; const char* Shot; };
  const Case Cases[] = {
    {"departments", Form30, Form30->Edit1, DataModule6->department, "Цех", "app_departments.png"},
    {"staff positions", Form26, Form26->Edit1, DataModule6->staffpos, "Мастер", "app_staff_positions.png"},
    {"workers", Form5, Form5->Edit1, DataModule6->workers, "Петров", "app_workers.png"},
    {"contractors", Form34, Form34->Edit1, DataModule6->jur_person, "Альфа", "app_contractors.png"},
    {"operation types", Form8, Form8->Edit1, DataModule6->operation_type, "Резка", "app_operation_types.png"},
    {"routes", Form4, Form4->Edit1, DataModule6->proc_tech, "Кронштейн", "app_routes_search.png"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.List);
    C.Rows->Open();
    C.Box->SetVisible(true);
    C.Box->Clear();
    ASSERT_EQ(C.Rows->RecordCount(), 4);
    const String Typed = QString::fromUtf8(C.Typed);
    // Set inside the callback and checked after ShowModal, so a callback that never ran cannot
    // pass unnoticed.
    bool Ran = false;
    // Handed over before ShowModal, which blocks until the form closes. The checks inside are
    // EXPECT, since a failed ASSERT would return before Close and leave the form open.
    WhenActive(C.Form, [&] {
      Ran = true;
      C.Box->SetFocus();
      gui_test::Type(C.Box, Typed);
      EXPECT_EQ(C.Box->Text(), Typed);
      EXPECT_EQ(C.Rows->RecordCount(), 3) << "the list shows what begins with the text";
      // From record 1 of 3: Down gives 2, then 3, a further Down stays on 3, and Up returns to 2.
      const struct { int Key; Integer RecNo; } Moves[] = {
        {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}};
      for (const auto& M : Moves) {
        gui_test::Key(C.Box, M.Key);
        EXPECT_EQ(C.Rows->RecNo(), M.RecNo);
        EXPECT_EQ(C.Box->Text(), Typed) << "the arrows move the list, not the box";
        EXPECT_TRUE(C.Box->Focused());
      }
      EXPECT_TRUE(SaveScreenshot(C.Form, OutputPath(QString::fromLatin1(C.Shot))));
      // Neither Home nor Delete reach the box: the next letter is appended.
      gui_test::Key(C.Box, Qt::Key_Home);
      gui_test::Key(C.Box, Qt::Key_Delete);
      EXPECT_EQ(C.Box->Text(), Typed);
      // Home alone would leave the text unchanged, so only a further letter shows where the caret
      // is: had it moved, "ъЦех" would appear instead of "Цехъ".
      gui_test::Type(C.Box, QStringLiteral("ъ"));
      EXPECT_EQ(C.Box->Text(), Typed + QStringLiteral("ъ"));
      EXPECT_EQ(C.Rows->RecordCount(), 0);
      C.Box->Clear();
      EXPECT_EQ(C.Rows->RecordCount(), 4);
      // Ends the modal loop, letting ShowModal below return.
      C.Form->Close();
    });
    C.Form->ShowModal();
    EXPECT_TRUE(Ran);
    C.Rows->Close();
  }
}

}  // namespace
