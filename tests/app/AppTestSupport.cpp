// AppTestSupport.cpp: the fixture of the client's tests.
#include "tests/app/AppTestSupport.h"

#include "app/Project1.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/Odbc.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace apptest {

// Calls still waiting when a test ends are dropped with their context.
static QObject* LaterContext = nullptr;

// F waits on a zero-length timer, so it must be queued before the call that blocks in a modal
// loop; queued afterwards, it would run only once that loop had ended. The context object is made
// on first use, and again after TearDown has deleted it.
void Later(std::function<void()> F)
{
  if (!LaterContext)
    LaterContext = new QObject;
  QTimer::singleShot(0, LaterContext, [F = std::move(F)] {
    // An exception must not travel up through Qt's event loop, so it is turned into a test failure
    // here.
    try {
      F();
    } catch (const Exception& E) {
      ADD_FAILURE() << "exception inside a modal window: " << E.Message().toStdString();
      Application->Terminate();   // ends every modal window, so the test ends
    }
  });
}

// Polls by a function that holds a shared pointer to itself and so stays alive between timers.
// Form is read on every try, so it has to live until F has run or TearDown has dropped the waiting
// call.
void WhenActive(TCustomForm* Form, std::function<void()> F)
{
  // Shared because Later copies the function at each retry; a counter held by value would be
  // counted separately in each copy.
  auto Tries = std::make_shared<int>(0);
  auto Step = std::make_shared<std::function<void()>>();
  *Step = [Form, F = std::move(F), Tries, Step] {
    // The window system's own activation comes later than the form's; a
    // user's click comes after both. Looked for every 5 ms, five minutes
    // at least: only a guard against a hang.
    const bool Active = Form->Active() && QApplication::activeWindow() == Form->Widget();
    // F runs even when the tries are used up, after the failure is recorded, so that a step in it
    // that closes the window still happens.
    if (Active || ++*Tries > 60000) {
      EXPECT_TRUE(Active) << "the form never became active";
      F();
      *Step = nullptr;   // breaks the cycle
      return;
    }
    // The retry goes through Later, so an exception thrown by F on a later try is caught there
    // too.
    QTimer::singleShot(5, LaterContext, [Step] {
      if (*Step)
        Later(*Step);
    });
  };
  Later([Step] { (*Step)(); });
}

// A depth rather than a flag, so that objects may nest: with two alive the depth is 2, and when
// the inner one goes it is 1 and Active still returns true.
static int OwnWritesDepth = 0;
TTestsOwnWrites::TTestsOwnWrites() { ++OwnWritesDepth; }
TTestsOwnWrites::~TTestsOwnWrites() { --OwnWritesDepth; }
bool TTestsOwnWrites::Active() { return OwnWritesDepth > 0; }

// Both directions use UTF-8, so Cyrillic text survives the round trip.
String Utf8(const std::string& S) { return QString::fromStdString(S); }
std::string Std(const String& S) { return S.toStdString(); }

// The department is inserted first because the position row names it in id_department.
void SeedWorkplace(testsupport::OdbcSession& Db)
{
  Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type, s_type) values (90, 'Цех', 0, -1, '')");
  Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (90, 'Рабочий', 90)");
  Db.Exec("insert into adm_role.roles(id, s_name, s_caption, b_active) values (90, 'worker90', 'Рабочий', true)");
}

// The folder is created on each call, but not the file, nor any subfolder that Name itself
// contains. An unset and an empty variable both lead to the temporary folder.
String OutputPath(const String& Name)
{
  String Dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
  if (Dir.isEmpty())
    Dir = QDir::tempPath() + QStringLiteral("/velmora-test-output");
  QDir().mkpath(Dir);
  return Dir + u'/' + Name;
}

void TurnWheel(TWinControl* Control, int Notches)
{
  QWidget* W = Control->Widget();
  ASSERT_NE(W, nullptr) << "the control has no widget";
  const QPointF Local(W->width() / 2.0, W->height() / 2.0);
  const QPointF Global = W->mapToGlobal(Local);
  // Each notch is an event of its own: -3 sends three events of -WHEEL_DELTA, and 0 sends none.
  for (int I = 0; I < std::abs(Notches); ++I) {
    const QPoint Angle(0, Notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA);
    QWheelEvent Wheel(Local, Global, QPoint(), Angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W, &Wheel);
  }
}

void DoubleClickRow(TWinControl* Grid, TRect Cell)
{
  QWidget* W = Grid->Widget();
  ASSERT_NE(W, nullptr) << "the grid has no widget";
  const QPointF At((Cell.Left + Cell.Right) / 2.0, (Cell.Top + Cell.Bottom) / 2.0);
  const QPointF Global = W->mapToGlobal(At);
  // Qt's own order for a double click. Events sent straight to the widget bypass the window
  // system, so the double click has to be sent explicitly.
  for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    // Qt reports the buttons held after the event, so a release carries none although the left
    // button caused it.
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, At, Global, Qt::LeftButton, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Event);
  }
}

void NameStandIn(TForm* Form, const char* Name)
{
  const String Wanted = QString::fromLatin1(Name);
  // The real form gives up the name before Form takes it, so "Form1" becomes "Form1Aside". A Form
  // that already bears the name is left alone.
  if (TComponent* Real = Application->FindComponent(Wanted); Real && Real != Form)
    Real->SetName(Wanted + QStringLiteral("Aside"));
  Form->SetName(Wanted);
}

// The application owns the form, which is where NameStandIn looks names up. The edits are owned by
// the form and named, so they can be found through it.
TPickCaller::TPickCaller(const char* Name) : TForm(Application, 0)
{
  NameStandIn(this, Name);
  Edit1 = new TEdit(this);
  Edit1->SetName(QStringLiteral("Edit1"));
  Edit1->SetParent(this);
  Edit2 = new TEdit(this);
  Edit2->SetName(QStringLiteral("Edit2"));
  Edit2->SetParent(this);
}

void RegisterPickCaller()
{
  using C = TPickCaller;
  RegisterClassInfo<C, TForm>("TPickCaller")
    .Property("PersonId", &C::PersonId, [](C* F, Integer V) { F->PersonId = V; })
    .Property("JurPersonId", &C::JurPersonId, [](C* F, Integer V) { F->JurPersonId = V; })
    .Property("WorkerId", &C::WorkerId, [](C* F, Integer V) { F->WorkerId = V; })
    .Property("SavedWorkerId", &C::SavedWorkerId, [](C* F, Integer V) { F->SavedWorkerId = V; })
    .Property("CoWorkerId", &C::CoWorkerId, [](C* F, Integer V) { F->CoWorkerId = V; })
    .Property("ItemId", &C::ItemId, [](C* F, Integer V) { F->ItemId = V; })
    .Property("RouteId", &C::RouteId, [](C* F, Integer V) { F->RouteId = V; });
}

void AppTest::SetUp()
{
  // Registration is done once per process, while everything below is renewed for each test.
  static bool Registered = false;
  if (!Registered) {
    Application->Initialize();
    RegisterAppClasses();
    RegisterPickCaller();
    Registered = true;
  }
  testsupport::ResetDatabase();
  FConfig = std::make_unique<QTemporaryDir>();
  qputenv("XDG_CONFIG_HOME", FConfig->path().toUtf8());
  SetBuildStampText(String(), String());
  // MB_YESNO is 4, so flags of 0x24 (with the question icon) give IDYES and 0x40 gives IDOK.
  Answer = [](const TMessageBoxRequest& R) { return (R.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK; };
  // Answer is looked up when a box appears, so a test may replace it at any time. The hook holds
  // this fixture's pointer, which is why TearDown has to put the old one back.
  FOldHook = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
    Boxes.push_back(R);
    return Answer(R);
  });
}

void AppTest::TearDown()
{
  // Waiting calls go before the application is reset, so none can run against forms of the
  // finished test. Clearing the pointer lets Later make a new context.
  delete LaterContext;
  LaterContext = nullptr;
  Application->ResetForTesting();
  // Restored after the reset, so a box shown during it still reaches Answer.
  SetMessageBoxHook(FOldHook);
  SetBuildStampText(String(), String());
  SignedInUser = TSignedInUser();
  // A connect a test planned and never took is no other test's.
  odbc::DropConnectionAhead();
}

void AppTest::StartClient()
{
  // The tests work as the test server's user, as if signed in: the dialog
  // keeps the connection it would let go while nobody is.
  SignedInUser.Login = QByteArray::fromStdString(testsupport::UserName());
  CreateAppForms();
  ASSERT_NE(Form1, nullptr);
  ASSERT_NE(Form23, nullptr);
  ASSERT_NE(DataModule6, nullptr);
  ASSERT_TRUE(DataModule6->ADO_DB->Connected());
  Form23->Params.clear();   // the test program's own arguments are no database
}

// StartClient has to come first, as it creates the login form that is filled in here.
void AppTest::SignIn(std::function<void()> Inside)
{
  Form23->Edit1->SetText(Utf8(testsupport::UserName()));
  Form23->Edit2->SetText(Utf8(testsupport::Password()));
  SignInTyped(std::move(Inside));
}

void AppTest::SignInAs(const char* Login, std::function<void()> Inside)
{
  Form23->Edit1->SetText(QString::fromLatin1(Login));
  Form23->Edit2->SetText(QString::fromLatin1(Login) + QStringLiteral("2025"));
  SignInTyped(std::move(Inside));
}

// The groups are read over the newly opened connection, so the rights are those of Login. If
// reading them fails, the function returns with the connection already switched but SignedInUser
// unchanged.
void AppTest::ConnectAs(const char* Login)
{
  TADOConnection* Db = DataModule6->ADO_DB;
  Db->Close();
  Db->Open(QString::fromLatin1(Login), QString::fromLatin1(Login) + QStringLiteral("2025"));
  TLoginGroups Groups;
  ASSERT_TRUE(ReadServerGroups(Db, Groups)) << "the test server has the group roles";
  SignedInUser.Login = QByteArray(Login);
  SignedInUser.Rights = RightsForLogin(QString::fromLatin1(Login), Groups);
}

void AppTest::SignInTyped(std::function<void()> Inside)
{
  bool Ran = false;
  // Queued before the click, because Click is expected to return only after the main window has
  // closed. Ran then tells whether the call got its turn.
  Later([&] {
    Ran = true;
    Inside();
    // Inside may have closed the main window itself, so it is closed here only if still showing.
    if (Form1 && Form1->Showing())
      Form1->Close();
  });
  Form23->Button1->Click();
  EXPECT_TRUE(Ran) << "the main window was not shown";
}

QString AppTest::ConfigDir() const { return FConfig->path() + QStringLiteral("/velmora"); }

std::vector<String> AppTest::BoxTexts() const
{
  std::vector<String> Texts;
  for (const TMessageBoxRequest& R : Boxes)
    Texts.push_back(R.Text);
  return Texts;
}

}  // namespace apptest
