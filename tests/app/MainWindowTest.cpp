// MainWindowTest.cpp: the main window's menu commands, the version check
// from its timer and the database clean-out.
#include "tests/app/AppTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit26.h"
#include "app/Unit30.h"
#include "app/Unit34.h"
#include "app/Unit4.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit41.h"
#include "app/Unit8.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

using namespace apptest;

class MainWindow : public AppTest {};

// The commands that show a list form, with the submenu that holds each and
// the form object it shows.
struct TMenuCase { const char* Item; const char* Menu; const char* Form; };
const TMenuCase MenuCases[] = {
  {"N19", "N2", "Form30"}, {"N1", "N2", "Form5"}, {"N8", "N2", "Form26"}, {"N21", "N2", "Form32"},
  {"N24", "N2", "Form34"}, {"N9", "N2", "Form28"}, {"N3", "N2", "Form3"}, {"N6", "N2", "Form8"},
  {"N4", "N2", "Form4"}, {"N20", "N2", "Form35"}, {"N30", "N29", "Form59"}, {"N31", "N29", "Form60"},
  {"N15", "N13", "Form36"}, {"N14", "N13", "Form50"}, {"N25", "N18", "Form46"}, {"N26", "N18", "Form55"},
  {"N27", "N18", "Form45"}, {"N17", "N16", "Form41"}, {"N32", "N16", "Form67"},
};

TMenuItem* MenuItem(const char* Name)
{
  return OwnedComponent<TMenuItem>(Form1, Name);
}

// What a user can choose: the item and its submenu shown and enabled.
bool Offered(const TMenuCase& C)
{
  TMenuItem* Item = MenuItem(C.Item);
  TMenuItem* Menu = MenuItem(C.Menu);
  return Item->Visible() && Item->Enabled() && bool(Item->OnClick) && Menu->Visible() && Menu->Enabled();
}

// The demo accounts (the test server has them with their groups), each
// signed in for real: the menu offers exactly the commands whose forms are
// in the program, and the reference books only to the logins that may keep
// them.
TEST_F(MainWindow, MenuOffersTheBuiltCommandsByTheLoginsRights)
{
  // Roles: the roles book ("Администрарование"), which the server lets only the approvers write.
  struct Account { const char* Login; const char* Password; bool Books; bool Roles; };
  const Account Accounts[] = {
    {"sys", "sys2025", true, true}, {"master", "master2025", true, true}, {"kladov", "kladov2025", false, false},
    {"econom", "econom2025", false, false}, {"tehnolog", "tehnolog2025", true, false},
  };
  for (const Account& A : Accounts) {
    SCOPED_TRACE(A.Login);
    StartClient();
    ASSERT_NE(FormObject("Form4"), nullptr) << "the routes list is part of the program";
    Form23->Edit1->SetText(QString::fromLatin1(A.Login));
    Form23->Edit2->SetText(QString::fromLatin1(A.Password));
    bool Ran = false;
    Later([&] {
      Ran = true;
      for (const TMenuCase& C : MenuCases) {
        SCOPED_TRACE(C.Item);
        const bool Built = FormObject(C.Form) != nullptr;
        EXPECT_EQ(Offered(C), Built && (std::string(C.Menu) != "N2" || A.Books) &&
                                (std::string(C.Item) != "N20" || A.Roles));
        EXPECT_EQ(MenuItem(C.Item)->Visible(), Built) << "a command without its form is not shown";
      }
      EXPECT_EQ(Form1->N28->Visible(), std::string(A.Login) == "sys" || std::string(A.Login) == "master")
        << "the clean-out only for the approvers, whom the server lets truncate";
      EXPECT_FALSE(Form1->N11->Visible()) << "\"Табель по времени\" never shows";
      EXPECT_FALSE(Form1->N7->Visible()) << "\"Отчеты\" never shows";
      EXPECT_TRUE(Form1->N12->Visible());
      EXPECT_EQ(Form1->N23->Visible(), Form1->N20->Visible());
      if (std::string(A.Login) == "tehnolog") {
        EXPECT_TRUE(SaveScreenshot(Form1, OutputPath(QStringLiteral("app_main_window.png"))));
      }
      Form1->Close();
    });
    Form23->Button1->Click();
    EXPECT_TRUE(Ran) << "the main window was not shown";
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Std(Boxes[0].Text));
    Application->ResetForTesting();
  }
}

// The command opens the shared dataset before the list is shown and closes
// it when the list closes.
TEST_F(MainWindow, DepartmentsCommandOpensAndClosesItsDataset)
{
  StartClient();
  SignIn([&] {
    bool Inside = false;
    Later([&] {
      Inside = Form30->Showing();
      EXPECT_TRUE(DataModule6->department->Active());
      Form30->Button4->Click();
    });
    Form1->N19->Click();
    EXPECT_TRUE(Inside);
    EXPECT_FALSE(DataModule6->department->Active());
    EXPECT_TRUE(Form1->Showing());
  });
}

// Each book command: Tag 0, its shared dataset open while the list is
// shown and closed after, and the buttons a pick may have hidden shown.
TEST_F(MainWindow, BookCommandsPrepareTheirLists)
{
  struct Case { const char* Item; std::function<TForm*()> List; std::function<TADOQuery*()> DataSet; bool Buttons; };
  const Case Cases[] = {
    {"N1", [] { return static_cast<TForm*>(Form5); }, [] { return DataModule6->workers; }, true},
    {"N8", [] { return static_cast<TForm*>(Form26); }, [] { return DataModule6->staffpos; }, false},
    {"N24", [] { return static_cast<TForm*>(Form34); }, [] { return DataModule6->jur_person; }, true},
    {"N6", [] { return static_cast<TForm*>(Form8); }, [] { return DataModule6->operation_type; }, true},
    {"N4", [] { return static_cast<TForm*>(Form4); }, [] { return DataModule6->proc_tech; }, true},
    {"N17", [] { return static_cast<TForm*>(Form41); }, [] { return DataModule6->app_doc; }, true},
  };
  StartClient();
  SignIn([&] {
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Item);
      TForm* List = C.List();
      auto Button = [&](const char* Name) { return OwnedComponent<TButton>(List, Name); };
      List->SetTag(11);
      if (C.Buttons) {
        Button("Button1")->SetVisible(false);
        Button("Button3")->SetVisible(false);
      }
      bool Inside = false;
      // The data grid's list lets the toolkit run what is queued while its
      // query opens: act once the list is up.
      WhenActive(List, [&] {
        Inside = List->Showing();
        EXPECT_EQ(List->Tag(), C.Buttons ? 0 : 11) << "the lists that pick are set to maintenance";
        EXPECT_TRUE(C.DataSet()->Active());
        EXPECT_TRUE(Button("Button1")->Visible());
        EXPECT_TRUE(Button("Button3")->Visible());
        Button("Button4")->Click();
      });
      dynamic_cast<TMenuItem*>(Form1->FindComponent(QString::fromLatin1(C.Item)))->Click();
      EXPECT_TRUE(Inside);
      EXPECT_FALSE(C.DataSet()->Active());
    }
  });
}

TEST_F(MainWindow, EscapeClosesTheMainWindowAndEndsTheProgram)
{
  StartClient();
  SignIn([&] {
    EXPECT_TRUE(Form1->Button1->Cancel());
    QWidget* Window = Form1->Widget();
    ASSERT_NE(Window, nullptr);
    QWidget* Target = QApplication::focusWidget() ? QApplication::focusWidget() : Window;
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Down);
    QKeyEvent Up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &Up);
  });
  EXPECT_FALSE(Form1->Showing());
  EXPECT_FALSE(Form23->Showing());
  EXPECT_TRUE(Application->Terminated());
}

// Return where no command waits for it leaves the program open: the
// button of no size that gives Escape its meaning never holds the focus.
// Escape then still ends the program.
TEST_F(MainWindow, ReturnLeavesTheMainWindowOpenAndEscapeStillEndsIt)
{
  StartClient();
  bool OpenAfterReturn = false;
  SignInAs("econom", [&] {
    QWidget* Window = Form1->Widget();
    ASSERT_NE(Window, nullptr);
    auto Press = [&](int Key) {
      QWidget* Target = QApplication::focusWidget() ? QApplication::focusWidget() : Window;
      QKeyEvent Down(QEvent::KeyPress, Key, Qt::NoModifier);
      QCoreApplication::sendEvent(Target, &Down);
      QKeyEvent Up(QEvent::KeyRelease, Key, Qt::NoModifier);
      QCoreApplication::sendEvent(Target, &Up);
    };
    EXPECT_NE(QApplication::focusWidget(), Form1->Button1->Widget()) << "the button of no size holds the focus";
    Press(Qt::Key_Return);
    Press(Qt::Key_Enter);
    OpenAfterReturn = Form1->Showing() && !Application->Terminated();
    if (OpenAfterReturn)
      Press(Qt::Key_Escape);
  });
  EXPECT_TRUE(OpenAfterReturn) << "Return closed the main window";
  EXPECT_FALSE(Form1->Showing());
  EXPECT_TRUE(Application->Terminated());
}

class CleanOut : public AppTest {
protected:
  // "master", an administrator, signs in: the clean-out is theirs.
  void Seed()
  {
    testsupport::OdbcSession Db;
    // A request names its customer and its author.
    Db.Exec("insert into cmn_contractor.jur_person(id, s_full_caption) values (1, 'Заказчик')");
    SeedWorkplace(Db);   // the department 'Цех'
    Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
            "values (1, 'Автор', 90, 90, 90)");
    Db.Exec("insert into mnf_app.app_doc(id_jur_person, id_person) values (1, 1)");
    Db.Exec("update cmn_inventory_items.inventory_items set cost_price = 5");
  }
  static int Count(const char* Table)
  {
    testsupport::OdbcSession Db;
    return std::stoi(*Db.Scalar(std::string("select count(*) from ") + Table));
  }
};

TEST_F(CleanOut, AsksFirstAndKeepsTheBooks)
{
  Seed();
  StartClient();
  SignInAs("master", [&] {
    Answer = [](const TMessageBoxRequest&) { return IDNO; };
    Form1->N28->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Flags & MB_YESNO, UINT(MB_YESNO));
    EXPECT_EQ(Count("mnf_app.app_doc"), 1);

    Answer = [](const TMessageBoxRequest&) { return IDYES; };
    Form1->N28->Click();
    EXPECT_EQ(Count("mnf_app.app_doc"), 0);
    EXPECT_EQ(Count("cmn_inventory_items.inventory_items where cost_price <> 0"), 0);
    EXPECT_EQ(Count("cmn_department.department"), 2);
    // A second run changes nothing and fails on nothing.
    Form1->N28->Click();
    EXPECT_EQ(Boxes.size(), 3u);
  });
}

// One statement failing leaves every table as it was.
TEST_F(CleanOut, RunsAllOrNothing)
{
  Seed();
  testsupport::OdbcSession Db;
  Db.Exec("create or replace function public.truncate_tables(schema_name text) returns integer language plpgsql as "
          "$$ begin if schema_name = 'stk_purchase' then raise exception 'отказ'; end if; "
          "if schema_name = 'mnf_app' then truncate table mnf_app.app_doc cascade; end if; return 0; end $$");
  StartClient();
  SignInAs("master", [&] {
    // The server's refusal goes on to the default error dialog.
    try {
      Form1->N28->Click();
      ADD_FAILURE() << "the refusal was not reported";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("отказ"))) << Std(E.Message());
    }
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Count("mnf_app.app_doc"), 1);
    EXPECT_EQ(Count("cmn_inventory_items.inventory_items where cost_price = 5"),
              Count("cmn_inventory_items.inventory_items"));
    EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  });
}

// A version check that fails shows its error once, however often the timer
// fires while the error is on screen.
TEST_F(MainWindow, TimerNeverStacksErrorDialogs)
{
  StartClient();
  DataModule6->ver->SetTableName(QStringLiteral("no_such_table"));
  Answer = [](const TMessageBoxRequest&) {
    Form1->Timer1Timer(Form1->Timer1);
    Form1->Timer1Timer(Form1->Timer1);
    return IDOK;
  };
  Boxes.clear();
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(Form1->Timer1->Interval(), 30000u);
  EXPECT_TRUE(Form1->Timer1->Enabled());
}

}  // namespace
