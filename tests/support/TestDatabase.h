// TestDatabase.h: the tests' side of the private PostgreSQL server: resetting
// the database to its fixture state and a raw ODBC session for checks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The test's database: "velmora", or the one of its own that a test run
// beside others was given (VELMORA_TESTDB_NAME).
std::string DatabaseName();

// Drops the test's database and recreates it from the template (schema +
// fixture rows). Open sessions on it are cut off; reconnect afterwards.
void ResetDatabase();

// ODBC connection string for the test database: the data source "velmora_dev"
// with its account, as the client's stored connection would use it.
std::string ConnectionString();
// Driver connection string naming server and database directly, without the
// data source (the client's two-parameter command line).
std::string DriverConnectionString(const std::string& Database = DatabaseName());
// The same signed in as another account: a demo account (its login and
// "2025"), the pre-login account.
std::string AccountConnectionString(const std::string& Login, const std::string& Password,
                                    const std::string& Database = DatabaseName());
// The password of the test server's pre-login account "velmora_prelogin".
std::string PreloginPassword();
struct Account {
  std::string Login;
  std::string Password;
};
// The demo's accounts (each signs in with its login and "2025") and the
// pre-login account.
std::vector<Account> DemoAccounts();
// Text in SQL quotes, each quote inside doubled: '\'' for a literal, '"'
// for a name.
std::string SqlQuoted(const std::string& Text, char Quote = '\'');
// Loads db/demo.sql, the demo enterprise, as the database owner.
void LoadDemoData();
// "127.0.0.1" and the server's port.
std::string ServerHost();
int ServerPort();
// The account the data source signs in with.
std::string UserName();
std::string Password();

using Row = std::vector<std::optional<std::string>>;   // UTF-8, nullopt for NULL

// A raw unixODBC session (wide API, so Cyrillic text arrives intact).
class OdbcSession {
public:
  explicit OdbcSession(const std::string& ConnStr = ConnectionString());
  ~OdbcSession();
  OdbcSession(const OdbcSession&) = delete;
  OdbcSession& operator=(const OdbcSession&) = delete;

  // Runs a statement; throws std::runtime_error with the server's message.
  void Exec(const std::string& Sql);
  // Column names of the statement's result (the statement is executed).
  std::vector<std::string> Columns(const std::string& Sql);
  // All rows of a query.
  std::vector<Row> Rows(const std::string& Sql);
  // The first column of the first row, or nullopt.
  std::optional<std::string> Scalar(const std::string& Sql);

private:
  struct Handles;
  std::unique_ptr<Handles> H;
};

// The server processes of the test account in Session's database other than
// Session's own (tests beside it work in databases of their own).
std::set<long long> OtherBackends(OdbcSession& Session);
// The same once Wanted holds of them, or after ten seconds: a connect or a
// disconnect reaches the server's list a little later.
std::set<long long> OtherBackendsOnce(OdbcSession& Session,
                                      const std::function<bool(const std::set<long long>&)>& Wanted);

// A login a test adds to the server, as a site adds one: made with what
// db/login_limits.sql gives every login (a demo login's connection limit and
// settings, its lock timeout among them) and dropped when the test ends,
// with what it holds of the databases. The server's logins are thus what a
// site has whatever order the tests run in, and the census of their limits
// holds beside them. Test programs run at once against one server: a name
// is one program's own. A login left by a killed run is taken over.
class TestLogin {
public:
  // InRoles: "velmora_clerk, velmora_user", or empty.
  TestLogin(std::string Name, const std::string& Password, const std::string& InRoles = {});
  ~TestLogin();
  TestLogin(const TestLogin&) = delete;
  TestLogin& operator=(const TestLogin&) = delete;
  const std::string& Name() const { return FName; }

private:
  std::string FName;
};

}  // namespace testsupport
