// LoginTest.cpp: the command line, the connection, the sign-in, the rights
// by login and the client-version lock.
#include "tests/app/AppTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/documents/Unit45.h"
#include "platform/gui/Forms.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace apptest;

TEST(Login, CommandLineChoosesTheConnectionKind)
{
  struct Case { QStringList Params; bool Driver; const char* Source; const char* Server; const char* Database; };
  const Case Cases[] = {
    {{}, false, "velmora_dev", "", ""},
    {{"plant_dsn"}, false, "plant_dsn", "", ""},
    {{"db1", "velmora"}, true, "", "db1", "velmora"},
    {{"db1", "velmora", "extra"}, true, "", "db1", "velmora"},
    {{"", "velmora"}, false, "", "", ""},
    {{"db1", ""}, false, "", "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(Std(C.Params.join(u'|')));
    const TConnectionTarget T = ConnectionTargetFromParams(C.Params);
    EXPECT_EQ(T.DriverKind, C.Driver);
    EXPECT_EQ(Std(T.DataSource), C.Source);
    EXPECT_EQ(Std(T.Server), C.Server);
    EXPECT_EQ(Std(T.Database), C.Database);
  }
}

TEST(Login, ConnectionStringsCarryNoAccountAndQuoteWhatTheyGet)
{
  const String Dsn = ConnectionStringFor(ConnectionTargetFromParams({}));
  EXPECT_EQ(Std(Dsn), "Provider=MSDASQL.1;Persist Security Info=False;Data Source=velmora_dev");

  const String Driver = ConnectionStringFor(ConnectionTargetFromParams({"db1", "velmora"}));
  EXPECT_TRUE(Driver.startsWith(QStringLiteral(
    "DRIVER={PostgreSQL UNICODE};DATABASE=velmora;SERVER=db1;PORT=5432;SSLmode=prefer;ReadOnly=0;Protocol=7.4;")));
  EXPECT_TRUE(Driver.contains(QStringLiteral(";BoolsAsChar=1;")));
  EXPECT_TRUE(Driver.endsWith(QStringLiteral("OptionalErrors=0;XaOpt=1")));
  EXPECT_FALSE(Driver.contains(QStringLiteral("UID="))) << "the account goes to the connection, not the string";
  EXPECT_FALSE(Driver.contains(QStringLiteral("PWD=")));

  // A parameter holding ";" stays one value.
  const String Odd = ConnectionStringFor(ConnectionTargetFromParams({"db1;UID=postgres", "x}y"}));
  EXPECT_TRUE(Odd.contains(QStringLiteral("SERVER={db1;UID=postgres};"))) << Std(Odd);
  EXPECT_TRUE(Odd.contains(QStringLiteral("DATABASE={x}}y};"))) << Std(Odd);
  const String OddDsn = ConnectionStringFor(ConnectionTargetFromParams({"a;Password=x"}));
  EXPECT_TRUE(OddDsn.endsWith(QStringLiteral("Data Source=\"a;Password=x\""))) << Std(OddDsn);
}

TEST(Login, RightsFollowTheLogin)
{
  // As a database without group roles has them from the rights file.
  const QStringList Clerks = {"kladov", "ivanova"};
  const QStringList Approvers = {"master"};
  struct Case { const char* Login; bool Edit, Accept, ShiftLog, Books, Reports; };
  const Case Cases[] = {
    {"sys", true, true, true, true, true},
    {"master", true, true, true, true, true},
    {"kladov", false, true, true, false, false},
    {"ivanova", false, true, true, false, false},
    {"tehnolog", true, false, true, true, true},
    {"econom", false, false, false, false, true},
    {"Sys", true, false, true, true, true},      // compared exactly
    {"kladov ", true, false, true, true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Login);
    const String Login = QString::fromUtf8(C.Login);
    const TLoginRights R = RightsForLogin(Login, GroupsFromLists(Login, Clerks, Approvers));
    EXPECT_EQ(R.ShiftEdit, C.Edit);
    EXPECT_EQ(R.ShiftAccept, C.Accept);
    EXPECT_EQ(R.ShiftLog, C.ShiftLog);
    EXPECT_EQ(R.Books, C.Books);
    EXPECT_EQ(R.CleanOut, C.Accept && C.Books) << "the approvers only";
    EXPECT_EQ(R.Reports, C.Reports);
  }
}

// A login in several groups has what any of them gives, as the server
// gives it the union of their grants.
TEST(Login, RightsOfSeveralGroupsAreTheirUnion)
{
  struct Case { const char* What; TLoginGroups Groups; bool Edit, Accept, ShiftLog, Books, Reports, CleanOut; };
  auto G = [](bool Approver, bool Clerk, bool Economist, bool User) {
    TLoginGroups Groups;
    Groups.Approver = Approver;
    Groups.Clerk = Clerk;
    Groups.Economist = Economist;
    Groups.User = User;
    return Groups;
  };
  const Case Cases[] = {
    {"user", G(false, false, false, true), true, false, true, true, true, false},
    {"clerk", G(false, true, false, false), false, true, true, false, false, false},
    {"economist", G(false, false, true, false), false, false, false, false, true, false},
    {"clerk and user", G(false, true, false, true), true, true, true, true, true, false},
    {"clerk and economist", G(false, true, true, false), false, true, true, false, true, false},
    {"economist and user", G(false, false, true, true), true, false, true, true, true, false},
    {"administrator (a user too)", G(true, false, false, true), true, true, true, true, true, true},
    {"administrator and economist", G(true, false, true, true), true, true, true, true, true, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const TLoginRights R = RightsForLogin(QStringLiteral("ivanova"), C.Groups);
    EXPECT_EQ(R.ShiftEdit, C.Edit);
    EXPECT_EQ(R.ShiftAccept, C.Accept);
    EXPECT_EQ(R.ShiftLog, C.ShiftLog);
    EXPECT_EQ(R.Books, C.Books);
    EXPECT_EQ(R.Reports, C.Reports);
    EXPECT_EQ(R.CleanOut, C.CleanOut);
    EXPECT_EQ(R.Roles, C.CleanOut);
  }
}

TEST(Login, BuildStampFromTheCompilersTexts)
{
  struct Case { const char* Date; const char* Time; Integer D; Integer T; };
  const Case Cases[] = {
    {"Dec 10 2026", "13:45:07", 20261210, 49507},
    {"Jan  5 2024", "00:00:00", 20240105, 0},
    {"Sep 30 2025", "23:59:59", 20250930, 86399},
    {"??? ?? ????", "??:??:??", 19000101, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Date);
    EXPECT_EQ(BuildDateFromText(QString::fromLatin1(C.Date)), C.D);
    EXPECT_EQ(BuildTimeFromText(QString::fromLatin1(C.Time)), C.T);
  }
}

TEST(Login, TheServersCollationNamesTheClientsTextOrder)
{
  struct TCase {
    const char* Provider;
    const char* Collate;
    const char* Icu;
    const char* Locale;
  };
  const TCase Cases[] = {
    {"i", "ru_RU.UTF-8", "ru-RU", "ru-RU"}, {"i", "C", "en-US", "en-US"}, {"c", "ru_RU.UTF-8", "", "libc:ru_RU.UTF-8"},
    {"c", "de_DE.UTF-8@euro", "", "libc:de_DE.UTF-8@euro"}, {"c", "C", "", "C"},         {"c", "POSIX", "", "C"},
    {"c", "C.UTF-8", "", "C"},              {"b", "C", "", "C"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Provider) + " " + C.Collate + " " + C.Icu);
    EXPECT_EQ(CollationLocaleOfServer(QString::fromLatin1(C.Provider), QString::fromLatin1(C.Collate),
                                      QString::fromLatin1(C.Icu))
                .toStdString(),
              C.Locale);
  }
}

class LoginDb : public AppTest {
protected:
  void WriteRights(const char* Text)
  {
    QDir().mkpath(ConfigDir());
    QFile F(RightsFilePath());
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
  }
  static std::pair<int, int> Ver()
  {
    testsupport::OdbcSession Db;
    const auto Rows = Db.Rows("select d, t from ver");
    return {std::stoi(*Rows.at(0)[0]), std::stoi(*Rows.at(0)[1])};
  }
};

TEST_F(LoginDb, VersionLockNewerBuildClaimsTheDatabase)
{
  testsupport::OdbcSession Db;
  Db.Exec("update ver set d = 20240101, t = 100, delim = ','");
  SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("10:00:00"));
  StartClient();
  CheckBuildVersion();
  EXPECT_EQ(Ver(), std::make_pair(20240305, 36000));
  EXPECT_EQ(Std(DataModule6->DbDecimalSeparator), ",");
  EXPECT_EQ(Form1->BuildDate, 20240305);
  EXPECT_EQ(Form1->BuildTime, 36000);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_FALSE(Form23->Timer1->Enabled());
}

// The server takes no stamp past its present moment (a clock set wrong, a
// forged build): the stored one stays, and this client goes on.
TEST_F(LoginDb, VersionLockStampFromTheFutureIsNotStored)
{
  testsupport::OdbcSession Db;
  Db.Exec("update ver set d = 20240101, t = 100");
  SetBuildStampText(QStringLiteral("Dec 31 2099"), QStringLiteral("10:00:00"));
  StartClient();
  CheckBuildVersion();
  EXPECT_EQ(Ver(), std::make_pair(20240101, 100));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(LoginDb, VersionLockEqualStampChangesNothing)
{
  testsupport::OdbcSession Db;
  Db.Exec("update ver set d = 20240305, t = 36000");
  SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("10:00:00"));
  StartClient();
  CheckBuildVersion();
  EXPECT_EQ(Ver(), std::make_pair(20240305, 36000));
  EXPECT_TRUE(Boxes.empty());
  EXPECT_FALSE(Application->Terminated());
}

// A later day wins even with an earlier time of day; the older client is told
// so once, its end is scheduled and it terminates.
TEST_F(LoginDb, VersionLockOlderBuildIsEnded)
{
  testsupport::OdbcSession Db;
  Db.Exec("update ver set d = 20240306, t = 10");
  SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("23:00:00"));
  // The timer fires again while the message is open: no second message.
  Answer = [](const TMessageBoxRequest&) {
    CheckBuildVersion();
    return IDOK;
  };
  StartClient();
  Boxes.clear();
  CheckBuildVersion();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Версия программы не соответсвует БД! Запустите программу через 5 мин.");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
  EXPECT_TRUE(Form23->Timer1->Enabled());
  EXPECT_EQ(Form23->Timer1->Interval(), 5500u);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Ver(), std::make_pair(20240306, 10));
}

TEST_F(LoginDb, VersionLockFillsAnEmptyTable)
{
  testsupport::OdbcSession Db;
  Db.Exec("delete from ver");
  SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("10:00:00"));
  StartClient();
  CheckBuildVersion();
  EXPECT_EQ(Ver(), std::make_pair(20240305, 36000));
  EXPECT_EQ(Db.Scalar("select delim from ver"), std::nullopt);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(LoginDb, GoodPasswordSignsInAndRunsTheMainWindow)
{
  testsupport::OdbcSession Db;
  // The user is a person of the staff: the login names that row.
  SeedWorkplace(Db);
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
          "values (7, 'Тест', 90, 90, 90)");
  Db.Exec("insert into adm_user.users(id, s_name, s_caption, b_active, id_person) values (41, '" +
          testsupport::UserName() + "', 'Тест', true, 7)");
  StartClient();
  Form23->Edit1->SetText(QStringLiteral("  ") + Utf8(testsupport::UserName()) + QStringLiteral(" "));
  Form23->Edit2->SetText(Utf8(testsupport::Password()) + QStringLiteral("  "));
  // Texts are ordered as the server's collation orders them, read at sign-in.
  SetTextCollationLocale(QStringLiteral("C"));
  bool Shown = false;
  Later([&] {
    EXPECT_EQ(TextCollationLocale().toStdString(), "ru-RU");
    Shown = Form1->Showing();
    EXPECT_FALSE(Form23->Visible());
    EXPECT_EQ(Std(Form1->Caption()), "VELMORA (Data Source: velmora_dev)");
    EXPECT_EQ(SignedInUser.ShiftNo, 1);
    EXPECT_EQ(SignedInUser.UserId, 41);
    EXPECT_EQ(SignedInUser.PersonId, 7);
    EXPECT_EQ(SignedInUser.Login.toStdString(), testsupport::UserName());
    // The shift log keeps the signed-in user.
    EXPECT_EQ(Form45->ShiftNo, 1);
    EXPECT_EQ(Form45->UserId, 41);
    EXPECT_EQ(Form45->PersonId, 7);
    EXPECT_EQ(Form45->Login.toStdString(), testsupport::UserName());
    EXPECT_TRUE(Form23->Edit2->Text().isEmpty()) << "the typed password is not kept";
    EXPECT_TRUE(DataModule6->ADO_DB->Connected());
    EXPECT_EQ(Std(VarToStr(DataModule6->Smena3->Parameters()->ParamByName(QStringLiteral("OK"))->Value())), "ta");
    Form1->Close();
  });
  Form23->Button1->Click();
  EXPECT_TRUE(Shown);
  EXPECT_TRUE(Boxes.empty());
  // Closing the main window closes the login dialog and ends the program.
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(LoginDb, UnknownUserRowStillSignsIn)
{
  StartClient();
  SignIn([&] {
    EXPECT_EQ(SignedInUser.UserId, 0);
    EXPECT_EQ(SignedInUser.PersonId, 0);
  });
}

// A refused account is told as a refused login or password, in Russian,
// and the dialog stays for another try with the login in its box, on the
// connection the program started with. An empty login is asked for without
// a word to the server (the driver would sign in as the system's account).
TEST_F(LoginDb, RefusedOrEmptyLoginLetsTheUserTryAgain)
{
  StartClient();
  struct Case {
    const char* What;
    String Login, Password;
    const char* Message;
  };
  const char* const Refused = "Неверный логин или пароль: сервер не принял вход (Data Source: velmora_dev).\n\n"
                              "Проверьте логин и пароль и попробуйте снова.";
  const Case Cases[] = {
    {"a wrong password", Utf8(testsupport::UserName()), QStringLiteral("wrong password"), Refused},
    {"an unknown login", QStringLiteral("nobody_here"), Utf8(testsupport::Password()), Refused},
    {"an empty login", QStringLiteral("   "), QStringLiteral("anything"),
     "Поле \"Логин\" не заполнено: введите логин."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    Boxes.clear();
    DataModule6->user->Close();
    Form23->Edit1->SetText(C.Login);
    Form23->Edit2->SetText(C.Password);
    Form23->Button1->Click();
    EXPECT_EQ(BoxTexts(), std::vector<String>{QString::fromUtf8(C.Message)});
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    EXPECT_EQ(Form23->Edit1->Text(), C.Login) << "the login stays";
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(Form23->Visible());
    if (C.Login.trimmed().isEmpty()) {
      EXPECT_FALSE(DataModule6->user->Active()) << "no lookup on the server";
    }
  }
  Boxes.clear();
  SignIn([&] { EXPECT_TRUE(DataModule6->ADO_DB->Connected()); });
  EXPECT_TRUE(Boxes.empty());
}

// A login whose connections are all taken (its limit reached elsewhere) is
// told so at sign-in in Russian, named; the dialog stays, and once one of
// its connections ends the login signs in.
TEST_F(LoginDb, LoginAtItsConnectionLimitIsToldSo)
{
  testsupport::OdbcSession Owner;
  const int Limit =
    std::stoi(Owner.Scalar("select rolconnlimit from pg_catalog.pg_roles where rolname = 'kladov'").value_or("-1"));
  ASSERT_GT(Limit, 0);
  std::vector<std::unique_ptr<testsupport::OdbcSession>> Held;
  for (int I = 0; I < Limit; ++I)
    Held.push_back(std::make_unique<testsupport::OdbcSession>(
      testsupport::AccountConnectionString("kladov", "kladov2025")));
  StartClient();
  Form23->Edit1->SetText(QStringLiteral("kladov"));
  Form23->Edit2->SetText(QStringLiteral("kladov2025"));
  Form23->Button1->Click();
  EXPECT_EQ(BoxTexts(), std::vector<String>{QStringLiteral(
              "Вход под логином «kladov» не выполнен: этот логин уже занял все подключения к базе данных, которые "
              "ему разрешены (Data Source: velmora_dev).\n\nЗакройте программу, открытую под этим логином на "
              "другом рабочем месте, или попросите администратора завершить его подключения, и попробуйте снова.")});
  EXPECT_TRUE(Form23->Visible());
  EXPECT_EQ(Std(Form23->Edit1->Text()), "kladov");
  Boxes.clear();
  Held.pop_back();
  SignInAs("kladov", [&] { EXPECT_TRUE(DataModule6->ADO_DB->Connected()); });
  EXPECT_TRUE(Boxes.empty());
}

// The account every workstation holds, which the server gives only a few
// connections, keeps none while the dialog waits: not after the version
// check, not after the main window's check every 30 seconds, not after a
// refused try. The sign-in still looks the user up and connects.
TEST_F(LoginDb, TheDialogWaitsWithoutAConnection)
{
  testsupport::OdbcSession Db;
  // The user is a person of the staff: the login names that row.
  SeedWorkplace(Db);
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
          "values (8, 'Тест', 90, 90, 90)");
  Db.Exec("insert into adm_user.users(id, s_name, s_caption, b_active, id_person) values (42, '" +
          testsupport::UserName() + "', 'Тест', true, 8)");
  StartClient();
  SignedInUser.Login.clear();   // as the program starts: nobody has signed in
  Form23->FormActivate(nullptr);
  EXPECT_FALSE(DataModule6->ADO_DB->Connected()) << "after the version check";
  Form1->Timer1Timer(nullptr);
  EXPECT_FALSE(DataModule6->ADO_DB->Connected()) << "after the main window's check";
  Form23->Edit1->SetText(Utf8(testsupport::UserName()));
  Form23->Edit2->SetText(QStringLiteral("wrong password"));
  Form23->Button1->Click();
  EXPECT_FALSE(DataModule6->ADO_DB->Connected()) << "after a refused try";
  Boxes.clear();
  SignIn([&] {
    EXPECT_TRUE(DataModule6->ADO_DB->Connected());
    EXPECT_EQ(SignedInUser.UserId, 42);
    Form1->Timer1Timer(nullptr);
    EXPECT_TRUE(DataModule6->ADO_DB->Connected()) << "the signed-in user's connection stays";
  });
  EXPECT_TRUE(Boxes.empty());
}

// The embedded default's data source holds no account, which every
// workstation would hold: the client starts without a word, shows the
// sign-in (with its build) and no connection, its 30-second check waits for
// the sign-in, and
// the sign-in runs the version lock as the user. The driver manager reads the
// data source file once per process: the case runs in a process of its own,
// which ends with 0 when all held and with 90 otherwise.
class LoginWithoutAccount : public LoginDb {
protected:
  [[noreturn]] void StartAndSignIn()
  {
    QFile From(qEnvironmentVariable("ODBCINI"));
    if (!From.open(QIODevice::ReadOnly))
      std::_Exit(91);
    QByteArray Ini;
    for (const QByteArray& Line : From.readAll().split('\n'))
      if (!Line.startsWith("Username=") && !Line.startsWith("Password="))
        Ini += Line + '\n';
    QTemporaryDir Dir;
    QFile To(Dir.path() + QStringLiteral("/odbc.ini"));
    if (!To.open(QIODevice::WriteOnly))
      std::_Exit(91);
    To.write(Ini);
    To.close();
    qputenv("ODBCINI", To.fileName().toUtf8());
    testsupport::OdbcSession Db;
    Db.Exec("update ver set d = 20240101, t = 100, delim = ','");
    SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("10:00:00"));
    SignedInUser.Login.clear();
    CreateAppForms();
    bool Ok = DataModule6 && Form23 && Boxes.empty() && !DataModule6->ADO_DB->Connected() && Form23->Visible();
    std::fprintf(stderr, "started: %d\n", Ok);
    if (Ok) {
      // The caption tells the build all the same.
      Form23->FormActivate(nullptr);
      std::fprintf(stderr, "caption: %s\n", Std(Form23->Caption()).c_str());
      Ok = Std(Form23->Caption()) == "Авторизация (build: 20240305.36000)" && !DataModule6->ADO_DB->Connected();
    }
    if (Ok) {
      Form1->Timer1Timer(nullptr);
      Ok = Boxes.empty() && !DataModule6->ADO_DB->Connected() && DataModule6->DbDecimalSeparator.isEmpty();
      std::fprintf(stderr, "waited: %d\n", Ok);
    }
    bool Inside = false;
    if (Ok) {
      Form23->Params.clear();
      SignInAs("sys", [&] {
        Inside = DataModule6->ADO_DB->Connected() && DataModule6->DbDecimalSeparator == QLatin1String(",") &&
                 Ver() == std::make_pair(20240305, 36000);
      });
    }
    for (const String& Text : BoxTexts())
      std::fprintf(stderr, "box: %s\n", Std(Text).c_str());
    std::fprintf(stderr, "signed in: %d\n", Inside);
    std::fflush(stderr);
    Dir.remove();
    std::_Exit(Ok && Inside && Boxes.empty() ? 0 : 90);
  }
};

TEST_F(LoginWithoutAccount, TheSignInNeedsNoSharedAccount)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartAndSignIn(), ::testing::ExitedWithCode(0), "signed in: 1");
}

// Whatever the account holds, it is one user name and one password: no text
// can add an attribute that changes the connection.
TEST_F(LoginDb, TypedAccountCannotAddConnectionAttributes)
{
  StartClient();
  const String User = Utf8(testsupport::UserName());
  const String Password = Utf8(testsupport::Password());
  struct Case { String Login; String Password; };
  const Case Cases[] = {
    {QStringLiteral("nobody;UID=") + User, Password},
    {User, QStringLiteral("x;PWD=") + Password},
    {User, QStringLiteral("x};PWD={") + Password},
    {User, Password + QStringLiteral(";DATABASE=postgres")},
    {User, String()},       // the data source's own password never stands in
    {String(), String()},   // nor its account
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(Std(C.Login + u'/' + C.Password));
    Boxes.clear();
    Form23->Edit1->SetText(C.Login);
    Form23->Edit2->SetText(C.Password);
    bool Shown = false;
    Later([&] {
      Shown = true;
      Form1->Close();
    });
    Form23->Button1->Click();
    EXPECT_FALSE(Shown);
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(Application->Terminated());
  }
}

// Roles whose names the driver cannot read plain in its connection string
// (a ';', a leading '{', quotes and a backslash) sign in as themselves.
TEST_F(LoginDb, LoginsWithConnectionStringCharactersSignIn)
{
  const char* const Logins[] = {"ko;n}b", "{br", "{x}", "o'n\\e;"};
  std::vector<std::unique_ptr<testsupport::TestLogin>> Made;
  for (const char* L : Logins)
    Made.push_back(std::make_unique<testsupport::TestLogin>(L, "p;a}s{s=1"));
  StartClient();
  for (const char* L : Logins) {
    SCOPED_TRACE(L);
    Boxes.clear();
    Form23->Edit1->SetText(QString::fromUtf8(L));
    Form23->Edit2->SetText(QStringLiteral("p;a}s{s=1"));
    String User;
    Later([&] {
      User = ExecuteScalar(QStringLiteral("select current_user")).AsString();
      Form1->Close();
    });
    Form23->Button1->Click();
    EXPECT_EQ(Std(User), L);
    EXPECT_TRUE(Boxes.empty()) << Std(Boxes.empty() ? String() : Boxes[0].Text);
    Application->ResetForTesting();
    StartClient();
  }
}

TEST_F(LoginDb, ServerAndDatabaseFromTheCommandLine)
{
  StartClient();
  Form23->Params = {QStringLiteral("velmora-no-such-host.invalid"), QStringLiteral("velmora")};
  Form23->FormActivate(Form23);
  EXPECT_EQ(Std(Form23->Label3->Caption()), "Сервер: velmora-no-such-host.invalid, БД: velmora");
  EXPECT_TRUE(Form23->Caption().startsWith(QStringLiteral("Авторизация (build: ")));
  Form23->Edit1->SetText(Utf8(testsupport::UserName()));
  Form23->Edit2->SetText(Utf8(testsupport::Password()));
  Form23->Button1->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_TRUE(Boxes[0].Text.startsWith(
    QStringLiteral("Подключение к БД отсутсвует (сервер: velmora-no-such-host.invalid, БД: velmora)")))
    << Std(Boxes[0].Text);
  EXPECT_EQ(Std(Form1->Caption()), "VELMORA (сервер: velmora-no-such-host.invalid, БД: velmora)");
  // Back on the data source, the next try goes through.
  Boxes.clear();
  Form23->Params.clear();
  SignIn([] {});
  EXPECT_TRUE(Boxes.empty());
}

// The server's group roles decide the rights, whatever a site's old rights
// file says; a login the server adds to a group gets that group's rights.
TEST_F(LoginDb, ServerGroupsDecideTheMenu)
{
  const testsupport::TestLogin Ivanova("ivanova", "ivanova2025", "velmora_clerk");
  const testsupport::TestLogin Petrova("petrova", "petrova2025", "velmora_economist");
  const testsupport::TestLogin Sovmest("sovmest", "sovmest2025", "velmora_clerk, velmora_user");
  WriteRights("[Rights]\nClerks=sys, master, tehnolog\nApprovers=kladov, econom, ivanova\n");
  // CleanOut: also the roles book ("Администрарование"), which only the administrators may write.
  struct Case { const char* Login; bool Books; bool Reports; bool CleanOut; };
  const Case Cases[] = {
    {"sys", true, true, true},      {"master", true, true, true},    {"tehnolog", true, true, false},
    {"kladov", false, false, false}, {"econom", false, true, false}, {"ivanova", false, false, false},
    {"petrova", false, true, false},
    // In two groups: the clerk's and the ordinary user's, as on the server.
    {"sovmest", true, true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Login);
    StartClient();
    SignInAs(C.Login, [&] {
      EXPECT_EQ(Form1->N2->Enabled(), C.Books);
      EXPECT_EQ(Form1->N11->Enabled(), C.Books);
      EXPECT_EQ(Form1->N7->Enabled(), C.Reports);
      EXPECT_EQ(Form1->N28->Visible(), C.CleanOut) << "the clean-out is offered to the administrators only";
      EXPECT_EQ(Form1->N20->Enabled(), C.CleanOut) << "the roles book is offered to the administrators only";
    });
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Std(Boxes[0].Text));
    Application->ResetForTesting();
  }
}

TEST_F(LoginDb, RightsFileListsLogins)
{
  WriteRights("[Rights]\nClerks = kladov, ivanova ,petrova\nApprovers=master\n");
  QStringList Clerks, Approvers;
  ReadRightsFile(Clerks, Approvers);
  EXPECT_EQ(Clerks, QStringList({"kladov", "ivanova", "petrova"}));
  EXPECT_EQ(Approvers, QStringList({"master"}));
}

}  // namespace
