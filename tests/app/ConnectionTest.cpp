// ConnectionTest.cpp: a database that is not there at start, and a server
// that goes away while the user works and comes back.
#include "tests/app/AppTestSupport.h"
#include "tests/app/CommitCutRelay.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "app/Unit14.h"
#include "app/Unit23.h"
#include "app/Unit34.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"
#include "tests/support/ProgramWait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace apptest;

// A PostgreSQL server of the test's own, kept in a temporary folder so that
// it can be stopped and started again on the same port with the same data.
class PrivateServer {
public:
  PrivateServer() { Run("start"); }
  ~PrivateServer()
  {
    Run("stop");
  }
  void Start() { Run("start"); }
  void Stop() { Run("stop"); }
  std::string Env(const char* Key) const { return FEnv.at(Key); }
  std::string DriverString() const
  {
    return "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=" + Env("VELMORA_PG_PORT") + ";DATABASE=velmora";
  }

private:
  void Run(const char* Command)
  {
    QStringList Args{qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/scripts/pgserver.sh"),
                     QString::fromLatin1(Command), FDir.path()};
    if (QLatin1String(Command) == QLatin1String("start"))
      Args << QStringLiteral("--persistent");
    QProcess P;
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(QStringLiteral("bash"), Args);
    ASSERT_TRUE(P.waitForFinished(ProgramWaitMs)) << Command << " took too long";
    ASSERT_EQ(P.exitCode(), 0) << Command << ": " << P.readAll().toStdString();
    QFile F(FDir.path() + QStringLiteral("/env"));
    if (F.open(QIODevice::ReadOnly))
      for (const QByteArray& Line : F.readAll().split('\n'))
        if (const qsizetype Eq = Line.indexOf('='); Eq > 0)
          FEnv[Line.left(Eq).toStdString()] = Line.mid(Eq + 1).toStdString();
  }
  QTemporaryDir FDir;
  std::map<std::string, std::string> FEnv;
};

// ---------------------------------------------------------------------------
// At start

// A child process ends here without unwinding: its folders go first.
[[noreturn]] static void EndChild(QTemporaryDir& IniDir, const QString& ConfigPath, bool Ok, int Status)
{
  std::fflush(stderr);
  IniDir.remove();
  QDir Config(ConfigPath);
  Config.cdUp();
  Config.removeRecursively();
  std::_Exit(Ok ? Status : 90);
}

// The start routine as the program runs it, with a data source file of
// the test's own. The driver manager reads that file's name once per
// process, so each case runs in a fresh process of its own: it exits with
// the start routine's status when the client said the right thing and left
// nothing behind, and with 90 otherwise.

class StartWithoutDatabase : public AppTest {
protected:
  [[noreturn]] void StartWith(const QByteArray& Ini, const char* Message)
  {
    const QString Path = FIniDir.path() + QStringLiteral("/odbc.ini");
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly))
      std::_Exit(91);
    F.write(Ini);
    F.close();
    qputenv("ODBCINI", Path.toUtf8());
    const int Status = ApplicationMain();
    bool Ok = Boxes.size() == 1 && Std(Boxes[0].Text) == Message && Std(Boxes[0].Caption) == "Ошибка";
    for (const TMessageBoxRequest& Box : Boxes)
      std::fprintf(stderr, "box: %s\n", Std(Box.Text).c_str());
    // Nothing of the client stays behind.
    Ok = Ok && Screen->FormCount() == 0 && Screen->DataModuleCount() == 0 && !Form1 && !DataModule6;
    EndChild(FIniDir, ConfigDir(), Ok, Status);
  }
  QTemporaryDir FIniDir;
};

// A port where nothing listens: the server of the data source is stopped.
static int DeadPort()
{
  const int Socket = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
  socklen_t Length = sizeof Address;
  getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
  close(Socket);
  return ntohs(Address.sin_port);
}

TEST_F(StartWithoutDatabase, TheClientSaysWhatItTriedAndEnds)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case { const char* What; QByteArray Ini; const char* Message; };
  const Case Cases[] = {
    {"no such data source", QByteArray("[other]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\n"),
     "Источник данных ODBC «velmora_dev» не найден.\n\nДобавьте его в файл odbc.ini и запустите программу снова."},
    {"server stopped",
     "[velmora_dev]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + QByteArray::number(DeadPort()) +
       "\nDatabase=velmora\nUsername=nobody\nPassword=x\n",
     "Нет связи с сервером базы данных (Data Source: velmora_dev).\n\nПроверьте, что сервер PostgreSQL запущен и "
     "что источник данных в odbc.ini указывает на него, и запустите программу снова."},
    // The embedded default's data source holds no account.
    {"server stopped, no account in the data source",
     "[velmora_dev]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" + QByteArray::number(DeadPort()) +
       "\nDatabase=velmora\n",
     "Нет связи с сервером базы данных (Data Source: velmora_dev).\n\nПроверьте, что сервер PostgreSQL запущен и "
     "что источник данных в odbc.ini указывает на него, и запустите программу снова."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EXIT(StartWith(C.Ini, C.Message), ::testing::ExitedWithCode(1), "box: ");
  }
}

// Runs F once the login dialog is the active window, as a user first sees it.
static void WhenLoginActive(std::function<void()> F)
{
  Later([F = std::move(F)]() mutable {
    if (Form23 && Form23->Active() && QApplication::activeWindow() == Form23->Widget()) {
      F();
      return;
    }
    QThread::msleep(5);
    WhenLoginActive(std::move(F));
  });
}

// The client's start as its main runs it, the stored connection begun ahead,
// its data source behind a gate that holds the connection unanswered: the
// login shows meanwhile. The server answers before "Вход", or while "Вход"
// waits for it (both sign in), or never (told in Russian; the program ends).
// Each case runs in a process of its own (see StartWithoutDatabase).
class StartBeforeTheServerAnswers : public AppTest {
protected:
  enum When { AnswersFirst, AnswersWhileSigningIn, NeverAnswers };
  [[noreturn]] void Start(When Answer)
  {
    CommitCutRelay Gate(true);
    const QString Path = FIniDir.path() + QStringLiteral("/odbc.ini");
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly))
      std::_Exit(91);
    F.write(QStringLiteral("[velmora_dev]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\n"
                           "Database=%2\nUsername=%3\nPassword=%4\n")
              .arg(Gate.Port())
              .arg(Utf8(testsupport::DatabaseName()), Utf8(testsupport::UserName()), Utf8(testsupport::Password()))
              .toUtf8());
    F.close();
    qputenv("ODBCINI", Path.toUtf8());
    ConnectDataModuleAhead();
    bool Shown = false;
    bool SignedIn = false;
    std::thread Opener;
    WhenLoginActive([&] {
      // The connect begins once the login is up: its reaching the gate is
      // waited for.
      QDeadlineTimer Reached(60000);
      while (Gate.Taken() == 0 && !Reached.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
      }
      Shown = Form23->Showing() && DataModule6->StartConnectionPending() && Gate.Taken() == 1;
      std::fprintf(stderr, "login shown while the server held its connection: %d\n", int(Shown));
      if (Answer == NeverAnswers) {
        Gate.Refuse();
        return;
      }
      if (Answer == AnswersFirst) {
        Gate.Open();
        QDeadlineTimer Deadline(120000);
        while (DataModule6->StartConnectionPending() && !Deadline.hasExpired()) {
          QCoreApplication::processEvents();
          QThread::msleep(2);
        }
      } else {
        Opener = std::thread([&Gate] {
          QThread::msleep(300);
          Gate.Open();
        });
      }
      Form23->Params.clear();   // the test program's own arguments are no database
      Form23->Edit1->SetText(Utf8(testsupport::UserName()));
      Form23->Edit2->SetText(Utf8(testsupport::Password()));
      Later([&] {
        SignedIn = Form1->Showing();
        Form1->Close();
      });
      Form23->Button1->Click();
    });
    const int Status = ApplicationMain();
    if (Opener.joinable())
      Opener.join();
    for (const TMessageBoxRequest& Box : Boxes)
      std::fprintf(stderr, "box: %s\n", Std(Box.Text).c_str());
    bool Ok = Shown;
    if (Answer == NeverAnswers)
      Ok = Ok && Boxes.size() == 1 && Std(Boxes[0].Caption) == "Ошибка" &&
           Std(Boxes[0].Text) ==
             "Нет связи с сервером базы данных (Data Source: velmora_dev).\n\nПроверьте, что сервер PostgreSQL "
             "запущен и что источник данных в odbc.ini указывает на него, и запустите программу снова." &&
           Screen->FormCount() == 0 && Screen->DataModuleCount() == 0 && !Form1 && !DataModule6;
    else
      Ok = Ok && Boxes.empty() && SignedIn && SignedInUser.Login == QByteArray::fromStdString(testsupport::UserName());
    std::fprintf(stderr, "signed in: %d, status %d\n", int(SignedIn), Status);
    EndChild(FIniDir, ConfigDir(), Ok, Status);
  }
  QTemporaryDir FIniDir;
};

TEST_F(StartBeforeTheServerAnswers, TheLoginShowsAndThenSignsInOrSaysTheServerIsNotThere)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case { const char* What; When Answer; int Status; };
  const Case Cases[] = {
    {"the server answers, then Вход", AnswersFirst, 0},
    {"Вход while the server does not answer yet", AnswersWhileSigningIn, 0},
    {"the server never answers", NeverAnswers, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EXIT(Start(C.Answer), ::testing::ExitedWithCode(C.Status), "signed in: ");
  }
}

// ---------------------------------------------------------------------------
// During work

class ServerLoss : public AppTest {};

// The contractors editor is open when the server stops: "Записать" tells of
// it once in the client's words and keeps the dialog as typed; with the
// server back the same "Записать" saves the row, once.
TEST_F(ServerLoss, SaveIsToldOnceAndCanBeRepeatedWhenTheServerIsBack)
{
  PrivateServer Server;
  StartClient();
  TADOConnection* Db = DataModule6->ADO_DB;
  Db->Close();
  Db->SetConnectionString(Utf8(Server.DriverString()));
  Db->Open(Utf8(Server.Env("VELMORA_PG_USER")), Utf8(Server.Env("VELMORA_PG_PASSWORD")));
  DataModule6->jur_person->Open();
  const std::string Check = Server.DriverString() + ";UID=" + Server.Env("VELMORA_PG_USER") + ";PWD={" +
                            Server.Env("VELMORA_PG_PASSWORD") + "}";
  const char* const Typed[] = {"Омега", "ООО \"Омега\"", "7701", "1027"};
  bool Ran = false;
  WhenActive(Form14, [&] {
    Ran = true;
    TEdit* const Boxes4[] = {Form14->Edit2, Form14->Edit1, Form14->Edit3, Form14->Edit4};
    for (int I = 0; I < 4; ++I)
      Boxes4[I]->SetText(QString::fromUtf8(Typed[I]));
    Server.Stop();
    gui_test::Click(Form14->Button5);
    ASSERT_EQ(Boxes.size(), 1u) << "one message";
    EXPECT_EQ(Std(Boxes[0].Text),
              "Нет связи с сервером базы данных (сервер: 127.0.0.1, БД: velmora). Последнее действие не "
              "выполнено, введённые данные не записаны.\n\nПроверьте, что сервер работает, и повторите действие: "
              "программа подключится снова.");
    EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
    EXPECT_TRUE(Form14->Showing()) << "the editor stays open";
    for (int I = 0; I < 4; ++I)
      EXPECT_EQ(Std(Boxes4[I]->Text()), Typed[I]);

    Server.Start();
    gui_test::Click(Form14->Button5);
    EXPECT_EQ(Boxes.size(), 1u) << "no further message";
    EXPECT_NE(Form14->ModalResult(), mrNone) << "the save went through and closes the editor";
    if (Form14->ModalResult() == mrNone)
      Form14->Button6->Click();
  });
  Form34->Button1->Click();
  EXPECT_TRUE(Ran);
  testsupport::OdbcSession After(Check);
  const auto Rows = After.Rows("select s_full_caption, s_inn, s_ogrn from cmn_contractor.jur_person "
                               "where s_caption = 'Омега'");
  ASSERT_EQ(Rows.size(), 1u) << "saved once";
  EXPECT_EQ(*Rows[0][0], "ООО \"Омега\"");
  EXPECT_EQ(*Rows[0][1], "7701");
  EXPECT_EQ(*Rows[0][2], "1027");
  EXPECT_TRUE(DataModule6->jur_person->Locate(QStringLiteral("s_caption"), QStringLiteral("Омега"), {}))
    << "the list was read again after the save";
  DataModule6->jur_person->Close();
  Db->Close();
}

// The client's link is cut while the contractors editor is open, and the
// login's other connections take all it may hold: "Записать" tells first of
// the lost link, then, connecting again, that the login's connections are
// taken (not that the server is gone), the editor kept as typed; once one
// of them ends, the same "Записать" saves the row.
TEST_F(ServerLoss, LoginsConnectionsTakenOnReconnectAreToldSo)
{
  StartClient();
  ConnectAs("tehnolog");
  DataModule6->jur_person->Open();
  testsupport::OdbcSession Owner;
  const int Limit =
    std::stoi(Owner.Scalar("select rolconnlimit from pg_catalog.pg_roles where rolname = 'tehnolog'").value_or("-1"));
  ASSERT_GT(Limit, 0);
  const std::string Clients = "select count(*) from pg_catalog.pg_stat_activity where usename = 'tehnolog'";
  std::vector<std::unique_ptr<testsupport::OdbcSession>> Held;
  bool Ran = false;
  WhenActive(Form14, [&] {
    Ran = true;
    Form14->Edit2->SetText(QStringLiteral("Омега"));
    Form14->Edit1->SetText(QStringLiteral("ООО \"Омега\""));
    Owner.Exec("select pg_terminate_backend(pid) from pg_catalog.pg_stat_activity where usename = 'tehnolog'");
    for (int I = 0; I < 100 && Owner.Scalar(Clients) != "0"; ++I)
      QThread::msleep(50);
    for (int I = 0; I < Limit; ++I)
      Held.push_back(std::make_unique<testsupport::OdbcSession>(
        testsupport::AccountConnectionString("tehnolog", "tehnolog2025")));
    gui_test::Click(Form14->Button5);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Std(Boxes[0].Text).starts_with("Нет связи с сервером базы данных")) << Std(Boxes[0].Text);
    gui_test::Click(Form14->Button5);
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_NE(Std(Boxes[1].Text).find("Сервер базы данных не принял подключение: все подключения, разрешённые "
                                      "вашему логину, заняты."),
              std::string::npos)
      << Std(Boxes[1].Text);
    EXPECT_EQ(Std(Boxes[1].Text).find("Нет связи"), std::string::npos) << Std(Boxes[1].Text);
    EXPECT_TRUE(Form14->Showing()) << "the editor stays open";
    EXPECT_EQ(Std(Form14->Edit2->Text()), "Омега");
    Held.pop_back();
    gui_test::Click(Form14->Button5);
    EXPECT_EQ(Boxes.size(), 2u) << "no further message";
    EXPECT_NE(Form14->ModalResult(), mrNone) << "the save went through and closes the editor";
    if (Form14->ModalResult() == mrNone)
      Form14->Button6->Click();
  });
  Form34->Button1->Click();
  EXPECT_TRUE(Ran);
  EXPECT_EQ(Owner.Scalar("select count(*) from cmn_contractor.jur_person where s_caption = 'Омега'").value_or(""), "1");
  DataModule6->jur_person->Close();
}

}  // namespace
