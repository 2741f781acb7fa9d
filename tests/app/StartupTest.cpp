// StartupTest.cpp: the start routine: the style file and the order in which
// the forms come up.
#include "tests/app/AppTestSupport.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit30.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/Unit6.h"
#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screenshot.h"
#include "platform/gui/Themes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <set>

namespace {

using namespace apptest;

class StyleFile : public ::testing::Test {
protected:
  void SetUp() override
  {
    qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8());
    OldHook = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
      Boxes.push_back(R);
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxHook(OldHook); }
  void Write(const QByteArray& Bytes)
  {
    QDir().mkpath(Dir.path() + QStringLiteral("/velmora"));
    QFile F(StyleFilePath());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
  }
  QByteArray Read() const
  {
    QFile F(StyleFilePath());
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir Dir;
  std::vector<TMessageBoxRequest> Boxes;
  TMessageBoxHook OldHook;
};

TEST_F(StyleFile, LivesInTheUsersConfigurationFolder)
{
  EXPECT_EQ(StyleFilePath(), Dir.path() + QStringLiteral("/velmora/t_style.txt"));
}

// What the file holds before a start, what the start reads and what the
// file holds afterwards (8-bit text, CR LF line ends).
TEST_F(StyleFile, MissingOrEmptyFileFallsBackToWindows)
{
  struct Case { const char* Name; const char* Before; const char* Style; const char* After; };
  const Case Cases[] = {
    {"missing", nullptr, "Windows", "Windows\r\n"},
    {"zero bytes", "", "Windows", "Windows\r\n"},
    {"empty first line", "\r\n", "Windows", "\r\nWindows\r\n"},
    {"empty first line, second start", "\r\nWindows\r\n", "Windows", "\r\nWindows\r\nWindows\r\n"},
    {"a style", "Fusion\r\n", "Fusion", "Fusion\r\n"},
    {"several lines", "Fusion\r\nWindows\r\n", "Fusion", "Fusion\r\nWindows\r\n"},
    {"not trimmed", " Fusion\r\n", " Fusion", " Fusion\r\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    QFile::remove(StyleFilePath());
    if (C.Before)
      Write(C.Before);
    EXPECT_EQ(Std(ReadStyleName()), C.Style);
    EXPECT_EQ(Read().toStdString(), C.After);
  }
}

// A first line that names no style, a damaged file's included, is told by
// the style manager's dialog at every start; the style in use stays and the
// file is not changed.
TEST_F(StyleFile, UnknownStyleIsToldAndTheFileKept)
{
  struct Case { const char* Name; QByteArray Before; };
  const Case Cases[] = {
    {"unknown name", "Нет такого стиля\r\n"},
    {"damaged", QByteArray("\x01\x02Sa\x1bnd\x7f\r\nSand\r\n")},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Boxes.clear();
    TStyleManager::TrySetStyle(QStringLiteral("Sand"), false);
    Write(C.Before);
    ApplyStyleFile();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(TStyleManager::ActiveStyle()->Name()), "Sand");
    EXPECT_EQ(Read(), C.Before);
    // The next start tells it again.
    ApplyStyleFile();
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Read(), C.Before);
  }
  TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
}

TEST_F(StyleFile, ChoosingAStyleRewritesTheFile)
{
  Write("Windows\r\nold\r\n");
  WriteStyleName(QStringLiteral("Fusion"));
  EXPECT_EQ(Read().toStdString(), "Fusion\r\n");
}

class Startup : public AppTest {};

// The login dialog, created inside the main window's creation, finishes
// first and is the program's main window; the other forms stay hidden.
TEST_F(Startup, LoginDialogIsTheMainWindow)
{
  StartClient();
  EXPECT_EQ(Application->MainForm(), Form23);
  EXPECT_TRUE(Form23->Visible());
  EXPECT_FALSE(Form1->Visible());
  EXPECT_TRUE(Form23->Edit2->Text().isEmpty()) << "the password box starts empty";
  EXPECT_TRUE(SaveScreenshot(Form23, OutputPath(QStringLiteral("app_login.png"))));
  // Closing it before signing in ends the program.
  Form23->Button2->Click();
  EXPECT_TRUE(Application->Terminated());
}

// A box without a caption of its own, and an exception shown, carry the
// program's title, not its file's name.
TEST_F(Startup, BoxesCarryTheProgramsTitle)
{
  StartClient();
  Application->MessageBox(QStringLiteral("Текст"), String(), MB_OK);
  ShowMessage(QStringLiteral("Сообщение"));
  Application->ShowException(Exception(QStringLiteral("Сбой")));
  ASSERT_EQ(Boxes.size(), 3u);
  for (const TMessageBoxRequest& B : Boxes)
    EXPECT_EQ(Std(B.Caption), "VELMORA");
}

// The main window comes up first, with the data module and the login
// dialog inside its creation; the hidden forms wait in their places of the
// order, each created when first reached.
TEST_F(Startup, FormsAreCreatedInOrder)
{
  StartClient();
  auto IndexOf = [](const char* Name) {
    for (Integer I = 0; I < Application->ComponentCount(); ++I)
      if (Application->Components(I)->Name() == QLatin1String(Name))
        return I;
    return Integer(-1);
  };
  Integer Last = -1;
  for (const char* Name : {"Form1", "DataModule6", "Form23"}) {
    SCOPED_TRACE(Name);
    const Integer At = IndexOf(Name);
    ASSERT_GE(At, 0) << "not created";
    EXPECT_GT(At, Last);
    Last = At;
  }
  const char* const Hidden[] = {"Form2", "Form5", "Form8", "Form9", "Form10", "Form22", "Form14",
                                "Form26", "Form27", "Form30", "Form31", "Form34", "Form38", "Form54"};
  for (const char* Name : Hidden) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(IndexOf(Name), -1) << "created before its first use";
    EXPECT_TRUE(FormInProgram(Name));
  }
  EXPECT_EQ(Application->MainForm(), Form23);
  // Reached, each is created once and lives on.
  TComponent* Book = FormObject("Form30");
  ASSERT_NE(Book, nullptr);
  EXPECT_EQ(Book, FormObject("Form30"));
  EXPECT_EQ(Book->Owner(), Application);
  EXPECT_GT(IndexOf("Form30"), Last);
  EXPECT_EQ(Application->MainForm(), Form23);
}

// The forms that no command shows are in the program all the same, with
// their captions, buttons and the common set-up, hidden; their lists read
// from the server.
TEST_F(Startup, FormsNoCommandShowsAreBuilt)
{
  StartClient();
  struct Case { const char* Name; const char* Caption; std::vector<const char*> Buttons; const char* List; };
  const Case Cases[] = {
    {"Form24", "Расход ТМЦ (24)", {"Выход"}, "smena_gds_use"},
    {"Form52", "Готовая продукция", {"Отгрузить", "Изменить", "Удалить", "Выход"}, "spec_in"},
    {"Form56", "Приходный ордер мастера (56)", {"Добавить", "Изменить", "Удалить", "Выход"}, "spec_in"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_TRUE(FormInProgram(C.Name));
    auto* Form = dynamic_cast<TForm*>(FormObject(C.Name));
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Std(Form->Caption()), C.Caption);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->BorderStyle(), bsSingle);
    EXPECT_EQ(Form->Position(), poDesktopCenter);
    std::vector<std::string> Captions;
    for (Integer I = 0; I < Form->ComponentCount(); ++I)
      if (auto* B = dynamic_cast<TButton*>(Form->Components(I)))
        Captions.push_back(Std(B->Caption()));
    EXPECT_EQ(Captions, std::vector<std::string>(C.Buttons.begin(), C.Buttons.end()));
    auto* List = dynamic_cast<TADOQuery*>(Form->FindComponent(QString::fromLatin1(C.List)));
    ASSERT_NE(List, nullptr);
    if (List->Parameters()->Count() > 0)
      List->Parameters()->Items(0)->SetValue(0);
    List->Open();
    EXPECT_TRUE(List->Active());
    List->Close();
  }
}

// A form created on first use works as one created at start: the menu offers
// its command before it exists, the command creates and shows it over its
// open list, and a form whose description binds to another form's data
// source creates that one too.
TEST_F(Startup, FormsCreatedOnFirstUseWorkFromTheMenu)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) values "
          "(1, 'Администрация', 'Управление', 0, -1, '')");
  StartClient();
  SignIn([&] {
    EXPECT_EQ(Form30.Created(), nullptr) << "shown menus create no form";
    EXPECT_TRUE(Form1->N19->Visible());
    EXPECT_TRUE(OwnedComponent<TMenuItem>(Form1, "N15")->Visible());
    Integer Rows = -1;
    bool Shown = false;
    Later([&] {
      Shown = Form30->Showing();
      Rows = DataModule6->department->RecordCount();
      Form30->Button4->Click();
    });
    Form1->N19->Click();
    EXPECT_TRUE(Shown);
    EXPECT_EQ(Rows, 1);
    EXPECT_FALSE(DataModule6->department->Active());

    ASSERT_EQ(Form37.Created(), nullptr);
    TForm38* Lines = Form38;
    ASSERT_NE(Form37.Created(), nullptr) << "the order list its description binds to";
    EXPECT_EQ(Lines->DBEditEh1->DataSource(), Form37->DataSource1);
  });
}

// The client's main plans the data module's connect before anything else;
// the forms are made without it, the connect begins once the login is up,
// and the data module opens on that very connection once it is made.
TEST_F(Startup, DataModuleOpensOnTheConnectionMadeAhead)
{
  EXPECT_EQ(StoredOpenConnectionString(),
            QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=velmora_dev"));
  testsupport::OdbcSession Observer;
  const std::set<long long> Before = testsupport::OtherBackends(Observer);
  ConnectDataModuleAhead();
  // As signed in, so that the login keeps the connection after its lock.
  SignedInUser.Login = QByteArray::fromStdString(testsupport::UserName());
  CreateAppForms();
  ASSERT_NE(DataModule6, nullptr);
  EXPECT_TRUE(DataModule6->StartConnectionPending());
  EXPECT_EQ(testsupport::OtherBackends(Observer), Before) << "the forms are made before the connect begins";
  QDeadlineTimer Deadline(120000);
  while (DataModule6->StartConnectionPending() && !Deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  ASSERT_TRUE(DataModule6->ADO_DB->Connected());
  const std::set<long long> Ahead = testsupport::OtherBackends(Observer);
  ASSERT_EQ(Ahead.size(), Before.size() + 1);
  TADOQuery Pid(nullptr);
  Pid.SetConnection(DataModule6->ADO_DB);
  Pid.SQL()->SetText(QStringLiteral("select pg_backend_pid()::int8 as pid"));
  Pid.Open();
  EXPECT_EQ(Ahead.count(Pid.FieldByName(QStringLiteral("pid"))->AsLargeInt()), 1u);
  EXPECT_EQ(testsupport::OtherBackends(Observer), Ahead) << "no second connection";
}

// The started client reads forms that hold the grid library's editors:
// their classes, buttons and the memo window are known by name.
TEST_F(Startup, FormDescriptionsKnowTheEditors)
{
  StartClient();
  for (const char* Name : {"TDBEditEh", "TDBCheckBoxEh", "TMemoEditWinEh", "TCustomDropDownFormEh"})
    EXPECT_NE(GetClass(QString::fromLatin1(Name)), nullptr) << Name;
  TForm Form(nullptr, 0);
  ReadComponentFromText(QStringLiteral(R"(object EditorsForm: TForm
  object NameEdit: TDBEditEh
    EditButtons = <
      item
        Style = ebsEllipsisEh
      end>
    MRUList.Active = True
  end
  object ActiveBox: TDBCheckBoxEh
    ValueChecked = 'Да'
  end
end
)"), &Form);
  auto* Edit = dynamic_cast<TDBEditEh*>(Form.FindComponent(QStringLiteral("NameEdit")));
  ASSERT_NE(Edit, nullptr);
  EXPECT_EQ(Edit->EditButtons()->Count(), 1);
  EXPECT_TRUE(Edit->MRUList()->Active());
  auto* Box = dynamic_cast<TDBCheckBoxEh*>(Form.FindComponent(QStringLiteral("ActiveBox")));
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->ValueChecked(), QStringLiteral("Да"));
}

// The build stores every description the client reads in its compact form,
// so that a form added later is read at start-up without parsing text too.
TEST(StoredForms, EveryDescriptionIsCompact)
{
  const QStringList Names = TResourceStream::Names();
  ASSERT_TRUE(Names.contains(QStringLiteral("TForm1")));
  ASSERT_TRUE(Names.contains(QStringLiteral("TDataModule6")));
  for (const String& Name : Names) {
    SCOPED_TRACE(Name.toStdString());
    TResourceStream Stream(Name);
    const QByteArray Bytes = Stream.ReadBytes(Integer(Stream.Size()));
    EXPECT_TRUE(Bytes.startsWith("TPF0"));
    EXPECT_TRUE(Bytes.endsWith("VLN0"));
  }
}

}  // namespace
