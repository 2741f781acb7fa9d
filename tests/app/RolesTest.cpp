// RolesTest.cpp: the roles books over the demo enterprise: the list's
// search, the administration on the data grid with its role editor, and the
// active period that every save of a role restarts or ends.
#include "tests/app/BooksTestSupport.h"

#include "app/Unit23.h"
#include "app/Unit32.h"
#include "app/Unit35.h"
#include "app/Unit58.h"
#include "app/Unit6.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/Screenshot.h"

#include <QCoreApplication>

namespace {

using namespace apptest;

class Roles : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
    // The book is the approvers'.
    SignedInUser.Rights.Roles = true;
  }
  static TADOQuery* List() { return DataModule6->role; }
  static std::string Caption() { return Std(List()->FieldByName(QStringLiteral("s_caption"))->AsString()); }
  // name | system name | active | begins today | end date or "-"
  static std::string Row(const std::string& Where)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar("select s_caption || '|' || s_name || '|' || b_active || '|' || "
                     "(coalesce(d_begin, '1900-01-01') = current_date) || '|' || "
                     "coalesce(case when d_end = current_date then 'today' else d_end::text end, '-') "
                     "from adm_role.roles where " + Where).value_or("<none>");
  }
  static int Count()
  {
    testsupport::OdbcSession Db;
    return std::stoi(*Db.Scalar("select count(*) from adm_role.roles"));
  }
  // The administration as its menu command shows it, with Inside run once
  // the form is active; the form is closed afterwards.
  static void ShowAdministration(std::function<void()> Inside)
  {
    Form35->SetTag(0);
    List()->Open();
    WhenActive(Form35, [Inside] {
      Inside();
      if (Form35->Showing())
        Form35->Button4->Click();
    });
    Form35->ShowModal();
  }
};

TEST_F(Roles, ListSearchesByTheBeginningOfTheName)
{
  List()->Open();
  struct Case { const char* Typed; int Rows; const char* First; };
  const Case Cases[] = {{"М", 2, "Мастер"}, {"мен", 1, "Менеджер"}, {"'", 0, ""}, {"%", 0, ""},
                        {"_", 0, ""}, {"стер", 0, ""}, {"", 7, "Администратор"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Form32->Edit1->SetText(QString::fromUtf8(C.Typed));
    EXPECT_EQ(List()->RecordCount(), C.Rows);
    if (C.Rows > 0) {
      EXPECT_EQ(Caption(), C.First);
    }
  }
  Word Key = VK_DOWN;
  Form32->Edit1KeyDown(Form32->Edit1, Key, {});
  EXPECT_EQ(Caption(), "Кладовщик");
  EXPECT_EQ(Key, 0) << "the key is used up";
}

// The list's three buttons have no command: nothing opens, nothing changes.
TEST_F(Roles, ListButtonsDoNothing)
{
  List()->Open();
  Later([&] {
    for (TButton* B : {Form32->Button5, Form32->Button2, Form32->Button3})
      B->Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form58->Showing());
    Form32->Button4->Click();
  });
  Form32->ShowModal();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Count(), 7);
}

TEST_F(Roles, AddStartsAnActiveRoleToday)
{
  ShowAdministration([&] {
    Later([&] {
      EXPECT_EQ(Form58->Tag(), 1);
      EXPECT_TRUE(Form58->Edit1->Text().isEmpty());
      EXPECT_TRUE(Form58->Edit2->Text().isEmpty());
      EXPECT_TRUE(Form58->CheckBox1->Checked());
      Form58->Edit2->SetText(QStringLiteral("  Технолог "));
      Form58->Edit1->SetText(QStringLiteral("tech'nolog"));
      EXPECT_TRUE(SaveScreenshot(Form58, OutputPath(QStringLiteral("app_role_editor.png"))));
      Form58->Button5->Click();
    });
    Form35->Button1->Click();
    EXPECT_FALSE(Form58->Showing());
    EXPECT_EQ(List()->RecordCount(), 8) << "the list was reopened";
    EXPECT_EQ(List()->RecNo(), 1);
  });
  EXPECT_EQ(Row("s_name = 'tech''nolog'"), "Технолог|tech'nolog|true|true|-");
  EXPECT_FALSE(List()->Active()) << "closing the administration closes the list";
}

// The server lets only the administrators write the roles: the book's
// commands refuse everyone else, whatever opened it (the menu offers it to
// the administrators alone: LoginDb.ServerGroupsDecideTheMenu).
TEST_F(Roles, CommandsRefuseWhomTheServerWouldRefuse)
{
  for (const char* Login : {"tehnolog", "kladov"}) {
    SCOPED_TRACE(Login);
    ConnectAs(Login);
    Boxes.clear();
    ShowAdministration([&] {
      Form35->Button1->Click();
      EXPECT_FALSE(Form58->Showing());
      Form35->Button2->Click();
      EXPECT_FALSE(Form58->Showing());
      Form58->SetTag(1);
      Form58->Edit1->SetText(QStringLiteral("x"));
      Form58->Edit2->SetText(QStringLiteral("x"));
      Form58->Button5->Click();
    });
    ASSERT_EQ(Boxes.size(), 3u);
    for (const TMessageBoxRequest& B : Boxes)
      EXPECT_EQ(Std(B.Text), "Недостаточно прав для этого действия.");
    EXPECT_EQ(Count(), 7);
  }
}

// A double click on a row opens it; switching a role on restarts its period
// and clears its end, switching one off ends it today. The list comes back
// on the row it was on.
TEST_F(Roles, ChangeRestartsOrEndsTheActivePeriod)
{
  ShowAdministration([&] {
    ASSERT_TRUE(List()->Locate(QStringLiteral("s_name"), QStringLiteral("normer"), {}));
    const Integer RecNo = List()->RecNo();
    Later([&] {
      EXPECT_EQ(Form58->Tag(), 0);
      EXPECT_EQ(Std(Form58->Edit2->Text()), "Нормировщик");
      EXPECT_EQ(Std(Form58->Edit1->Text()), "normer");
      EXPECT_FALSE(Form58->CheckBox1->Checked());
      Form58->CheckBox1->SetChecked(true);
      Form58->Button5->Click();
    });
    DoubleClickGridCell(Form35->DBGridEh1, 0, CurrentGridRow(Form35->DBGridEh1));
    EXPECT_EQ(List()->RecNo(), RecNo);
    EXPECT_EQ(Caption(), "Нормировщик");

    ASSERT_TRUE(List()->Locate(QStringLiteral("s_name"), QStringLiteral("manager"), {}));
    Later([&] {
      EXPECT_TRUE(Form58->CheckBox1->Checked());
      Form58->CheckBox1->SetChecked(false);
      Form58->Edit2->SetText(QStringLiteral("Менеджер по продажам"));
      Form58->Button5->Click();
    });
    Form35->Button2->Click();
    EXPECT_EQ(Caption(), "Менеджер по продажам");
  });
  EXPECT_EQ(Row("s_name = 'normer'"), "Нормировщик|normer|true|true|-");
  EXPECT_EQ(Row("s_name = 'manager'"), "Менеджер по продажам|manager|false|false|today");
  EXPECT_EQ(Count(), 7);
}

TEST_F(Roles, EveryFieldIsRequiredAndTheEditorKeepsWhatWasTyped)
{
  ShowAdministration([&] {
    Later([&] {
      Form58->Edit2->SetText(QStringLiteral("Контролёр"));
      Form58->Edit1->SetText(QStringLiteral("   "));
      Form58->Button5->Click();
      EXPECT_TRUE(Form58->Showing());
      EXPECT_EQ(Std(Form58->Edit2->Text()), "Контролёр");
      Form58->Button4->Click();
    });
    Form35->Button1->Click();
  });
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Все поля должны быть заполнены!");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
  EXPECT_EQ(Count(), 7);
}

// A database without the demo: no role, and no worker, who would need one.
class RolesNone : public Roles {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    StartClient();
    SignedInUser.Rights.Roles = true;
  }
};

// With no role at all, "Изменить" opens nothing: there is no row to change.
TEST_F(RolesNone, ChangeOnAnEmptyListDoesNothing)
{
  ASSERT_EQ(Count(), 0);
  ShowAdministration([&] {
    ASSERT_TRUE(List()->IsEmpty());
    Later([&] {
      if (Form58->Showing())
        Form58->Button4->Click();
    });
    Form35->Button2->Click();
    Form35->Button3->Click();
    EXPECT_FALSE(Form58->Showing());
  });
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Count(), 0);
}

}  // namespace
