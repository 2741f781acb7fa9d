// AppTestSupport.h: the client's forms on a fresh database, with message
// boxes answered by the test and a way to act inside modal windows.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace apptest {

// Runs F from the event loop that is running next (inside ShowModal).
void Later(std::function<void()> F);
// The same once Form has become the active window (its OnActivate has run
// and the window system has activated it), as it has by the time a user can
// click in it.
void WhenActive(TCustomForm* Form, std::function<void()> F);

// A clean database, an empty configuration folder of its own
// ($XDG_CONFIG_HOME), message boxes answered by Answer and recorded in Boxes.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the client's forms as the start routine does (the data module
  // connects through "velmora_dev"); the login dialog is shown.
  void StartClient();
  // Signs in with the test server's account through the login dialog and
  // runs Inside while the main window is shown; the main window is closed
  // afterwards.
  void SignIn(std::function<void()> Inside);
  // The same as the demo account Login (sys, master, kladov, econom,
  // tehnolog), whose password is its login followed by "2025".
  void SignInAs(const char* Login, std::function<void()> Inside);
  // Signs the client's connection in as the demo account Login with the
  // rights its groups on the server give it, as the login dialog does, for
  // tests that run the forms' actions without the main window.
  void ConnectAs(const char* Login);
  // The configuration folder of this test.
  QString ConfigDir() const;
  // The texts of the message boxes shown so far.
  std::vector<String> BoxTexts() const;

  std::vector<TMessageBoxRequest> Boxes;
  std::function<Integer(const TMessageBoxRequest&)> Answer;

private:
  void SignInTyped(std::function<void()> Inside);
  std::unique_ptr<QTemporaryDir> FConfig;
  TMessageBoxHook FOldHook;
};

// While one lives, what the client's connection writes is the test's own
// statements (not a form's): EveryWriteTest's census of the forms' writes
// leaves it out.
class TTestsOwnWrites {
public:
  TTestsOwnWrites();
  ~TTestsOwnWrites();
  TTestsOwnWrites(const TTestsOwnWrites&) = delete;
  TTestsOwnWrites& operator=(const TTestsOwnWrites&) = delete;
  static bool Active();
};

String Utf8(const std::string& S);
std::string Std(const String& S);
// The department, position and role (90 each) a fixture's workers hold: the
// worker editor requires all three, and so does the server.
void SeedWorkplace(testsupport::OdbcSession& Db);
// Where screenshots go ($VELMORA_TEST_OUTPUT).
String OutputPath(const String& Name);

// Turns the mouse wheel over a shown control by Notches steps, each one
// WHEEL_DELTA; a negative count turns it towards the user ("down").
void TurnWheel(TWinControl* Control, int Notches);

// Double-clicks the middle of a cell (client pixels) of a shown grid.
void DoubleClickRow(TWinControl* Grid, TRect Cell);

// Names Form after Name; the program's own form of that name, if any, steps
// aside for this test, so that whoever looks forms up by name finds Form.
void NameStandIn(TForm* Form, const char* Name);

// Stands in for a form of the document module that opens a book to pick a
// row (the shift-record editor, the request headers, the route dialog): it
// publishes the members the books write and read, and holds the boxes Edit1
// and Edit2. It is the application's form object of the name given.
class TPickCaller : public TForm {
  VELMORA_CLASS(TPickCaller)
public:
  explicit TPickCaller(const char* Name);
  Integer PersonId = 0;
  Integer JurPersonId = 0;
  Integer WorkerId = 0;
  Integer SavedWorkerId = 0;
  Integer CoWorkerId = 0;
  Integer ItemId = 0;
  Integer RouteId = 0;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
};
void RegisterPickCaller();

}  // namespace apptest
