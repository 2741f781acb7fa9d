// TestDatabase.cpp: reads the server's env file written by scripts/pgserver.sh
// and talks to the server through unixODBC.
#include "tests/support/TestDatabase.h"

#include "platform/data/Odbc.h"

#include <cstdlib>
#include <fstream>
#include <chrono>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QString>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace testsupport {

// Reads lines of the form KEY=VALUE. The first equals sign divides them, so A=b=c gives A the
// value b=c; lines without one are skipped, and a repeated key keeps its last value.
static std::map<std::string, std::string> ReadEnv()
{
  const char* Dir = std::getenv("VELMORA_TESTDB_DIR");
  if (!Dir)
    throw std::runtime_error("VELMORA_TESTDB_DIR is not set: run this test through ctest");
  std::ifstream In(std::string(Dir) + "/env");
  if (!In)
    throw std::runtime_error(std::string("test server not started: no ") + Dir + "/env");
  std::map<std::string, std::string> Env;
  std::string Line;
  while (std::getline(In, Line)) {
    auto Eq = Line.find('=');
    if (Eq != std::string::npos)
      Env[Line.substr(0, Eq)] = Line.substr(Eq + 1);
  }
  return Env;
}

static const std::map<std::string, std::string>& Env()
{
  // The file is read at the first use and kept for the whole run. If ReadEnv throws, the static
  // stays unset and the next call tries again.
  static const auto E = ReadEnv();
  return E;
}

std::string DatabaseName()
{
  const char* Name = std::getenv("VELMORA_TESTDB_NAME");
  // A variable that is set but empty counts as not set.
  return Name && *Name ? Name : "velmora";
}

std::string ServerHost() { return "127.0.0.1"; }
// A missing key raises std::out_of_range from at(), and a port that is not a number makes stoi
// throw.
int ServerPort() { return std::stoi(Env().at("VELMORA_PG_PORT")); }
std::string UserName() { return Env().at("VELMORA_PG_USER"); }
std::string Password() { return Env().at("VELMORA_PG_PASSWORD"); }

std::string ConnectionString()
{
  // The braces let the password hold a semicolon, which would otherwise end the value.
  return "DSN=velmora_dev;UID=" + UserName() + ";PWD={" + Password() + "}";
}

// Goes past the data source and names the driver itself, so the caller chooses the database;
// ResetDatabase needs this to reach another one.
std::string DriverConnectionString(const std::string& Database)
{
  return AccountConnectionString(UserName(), Password(), Database);
}

std::string AccountConnectionString(const std::string& Login, const std::string& Password,
                                    const std::string& Database)
{
  return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(ServerPort()) +
         ";Database=" + Database + ";UID=" + Login + ";PWD={" + Password + "}";
}

std::string PreloginPassword()
{
  std::ifstream In(std::string(std::getenv("VELMORA_TESTDB_DIR")) + "/prelogin");
  const std::string Key = "VELMORA_PG_PRELOGIN_PASSWORD=";
  std::string Line;
  // rfind from position 0 can match only at the start of the line, so the key inside another line
  // is not taken.
  while (std::getline(In, Line))
    if (Line.rfind(Key, 0) == 0)
      return Line.substr(Key.size());
  throw std::runtime_error("the test server has no pre-login account");
}

std::vector<Account> DemoAccounts()
{
  std::vector<Account> All;
  // The first login also serves TestLogin as the model for limits and settings, so the order
  // matters.
  for (const char* Login : {"sys", "master", "kladov", "econom", "tehnolog"})
    All.push_back({Login, std::string(Login) + "2025"});
  // This throws if the server has no such account, and then no list is returned at all.
  All.push_back({"velmora_prelogin", PreloginPassword()});
  return All;
}

// Doubles the quote inside the text, so it's becomes 'it''s'. With a double quote as Quote the
// result is an SQL identifier.
std::string SqlQuoted(const std::string& Text, char Quote)
{
  std::string Q(1, Quote);
  for (char C : Text) {
    Q += C;
    if (C == Quote)
      Q += Quote;
  }
  return Q + Quote;
}

TestLogin::TestLogin(std::string Name, const std::string& Password, const std::string& InRoles)
  : FName(std::move(Name))
{
  OdbcSession Owner;
  const std::string Role = SqlQuoted(FName, '"');
  // A role of this name left on the server is accepted; the ALTER below then sets its limit and
  // password anew.
  Owner.Exec("DO $$ BEGIN CREATE ROLE " + Role + " LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  // What login_limits.sql gave the demo's logins, this one gets.
  const std::string Demo = SqlQuoted(DemoAccounts().front().Login);
  // No row for the model login gives an empty optional, and value() then throws before the limit
  // is used.
  const std::string Limit =
    Owner.Scalar("SELECT rolconnlimit::text FROM pg_catalog.pg_roles WHERE rolname = " + Demo).value();
  Owner.Exec("ALTER ROLE " + Role + " LOGIN CONNECTION LIMIT " + Limit + " PASSWORD " + SqlQuoted(Password));
  // Each setting is stored as name=value and cut at its first equals sign, so a value may contain
  // further ones.
  for (const Row& R : Owner.Rows("SELECT split_part(s, '=', 1), substr(s, strpos(s, '=') + 1) FROM "
                                 "pg_catalog.pg_roles, unnest(rolconfig) s WHERE rolname = " + Demo))
    Owner.Exec("ALTER ROLE " + Role + " SET " + SqlQuoted(*R[0], '"') + " = " + SqlQuoted(*R[1]));
  // InRoles goes into the statement unquoted, so it must be valid SQL already and may name several
  // roles separated by commas.
  if (!InRoles.empty())
    Owner.Exec("GRANT " + InRoles + " TO " + Role);
}

// Roles belong to the whole server, so dropping the database does not remove them.
TestLogin::~TestLogin()
{
  try {
    OdbcSession Owner;
    const std::string Role = SqlQuoted(FName, '"');
    // PostgreSQL refuses to drop a role that still holds privileges, so those on the databases of
    // the current user are taken back first.
    Owner.Exec("DO $$ DECLARE d name; BEGIN FOR d IN SELECT datname FROM pg_catalog.pg_database "
               "WHERE datdba = (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = current_user) LOOP "
               "EXECUTE format('REVOKE ALL ON DATABASE %I FROM %I', d, " + SqlQuoted(FName) + "); END LOOP; END $$");
    Owner.Exec("DROP ROLE IF EXISTS " + Role);
  } catch (const std::exception& E) {
    // An exception leaving a destructor would end the program, so the test is marked as failed
    // instead.
    ADD_FAILURE() << "the test's login " << FName << " is left on the server: " << E.what();
  }
}

void LoadDemoData()
{
  const char* Source = std::getenv("VELMORA_SOURCE_DIR");
  if (!Source)
    throw std::runtime_error("VELMORA_SOURCE_DIR is not set: run this test through ctest");
  std::ifstream In(std::string(Source) + "/db/demo.sql");
  if (!In)
    throw std::runtime_error(std::string("no demo data in ") + Source + "/db");
  std::stringstream Demo;
  Demo << In.rdbuf();
  OdbcSession Db;
  // The whole script is sent as one statement text.
  Db.Exec(Demo.str());
}

static std::u16string Wide(const std::string& S)
{
  return QString::fromStdString(S).toStdU16String();
}

// Chars counts UTF-16 units, not bytes. The cast relies on SQLWCHAR being two bytes wide.
static std::string Utf8(const SQLWCHAR* S, SQLLEN Chars)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(S), Chars).toStdString();
}

static std::string Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle)
{
  std::string All;
  SQLWCHAR State[6], Text[1024];
  SQLINTEGER Native;
  SQLSMALLINT Len;
  // Diagnostic records count from 1, and the loop ends at the first number that has none.
  for (SQLSMALLINT I = 1;
       SQL_SUCCEEDED(SQLGetDiagRecW(Type, Handle, I, State, &Native, Text, 1024, &Len)); ++I) {
    if (!All.empty())
      All += "; ";
    // Len is the full length even when the text was cut to fit, so it is held to the 1023 units
    // the buffer has besides its terminator.
    All += Utf8(Text, std::min<SQLLEN>(Len, 1023));
  }
  return All.empty() ? "unknown ODBC error" : All;
}

static void Check(SQLRETURN Rc, SQLSMALLINT Type, SQLHANDLE Handle, const char* What)
{
  // SQL_NO_DATA is no error: an UPDATE that touches no row returns it. A caller for whom it means
  // something must look at it before calling Check.
  if (SQL_SUCCEEDED(Rc) || Rc == SQL_NO_DATA)
    return;
  throw std::runtime_error(std::string(What) + ": " + Diagnostics(Type, Handle));
}

struct OdbcSession::Handles {
  SQLHENV Env = SQL_NULL_HENV;
  SQLHDBC Dbc = SQL_NULL_HDBC;
  bool Connected = false;
};

// A statement handle freed on every path.
class Statement {
public:
  explicit Statement(SQLHDBC Dbc)
  {
    // There is no statement handle yet, so the diagnostics are read from the connection.
    Check(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &H), SQL_HANDLE_DBC, Dbc, "allocating a statement");
  }
  ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, H); }
  void Run(const std::string& Sql)
  {
    auto W = Wide(Sql);
    // The SQL text itself is the label, so a failure message starts with the statement that caused
    // it.
    Check(SQLExecDirectW(H, (SQLWCHAR*)W.c_str(), SQL_NTS), SQL_HANDLE_STMT, H, Sql.c_str());
  }
  SQLHSTMT H = SQL_NULL_HSTMT;
};

OdbcSession::OdbcSession(const std::string& ConnStr) : H(std::make_unique<Handles>())
{
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &H->Env);
  // ODBC requires the version to be set before a connection is allocated from the environment.
  SQLSetEnvAttr(H->Env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
  SQLAllocHandle(SQL_HANDLE_DBC, H->Env, &H->Dbc);
  auto W = Wide(ConnStr);
  SQLWCHAR Out[1024];
  SQLSMALLINT OutLen;
  SQLRETURN Rc;
  {
    // The lock is shared with the platform's ODBC code and covers only the connect call;
    // diagnostics are read after it is released.
    const std::lock_guard<std::mutex> Hold(odbc::DriverConnectLock());
    Rc = SQLDriverConnectW(H->Dbc, nullptr, (SQLWCHAR*)W.c_str(), SQL_NTS, Out, 1024, &OutLen, SQL_DRIVER_NOPROMPT);
  }
  Check(Rc, SQL_HANDLE_DBC, H->Dbc, "connecting");
  H->Connected = true;
}

OdbcSession::~OdbcSession()
{
  // ODBC wants this order: disconnect, then free the connection, then its environment.
  if (H->Connected)
    SQLDisconnect(H->Dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, H->Dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, H->Env);
}

void OdbcSession::Exec(const std::string& Sql)
{
  Statement S(H->Dbc);
  S.Run(Sql);
}

// Runs the statement and reads only the description of its result, so the names come back even
// when there are no rows.
std::vector<std::string> OdbcSession::Columns(const std::string& Sql)
{
  Statement S(H->Dbc);
  S.Run(Sql);
  SQLSMALLINT Count = 0;
  Check(SQLNumResultCols(S.H, &Count), SQL_HANDLE_STMT, S.H, "counting columns");
  std::vector<std::string> Names;
  for (SQLSMALLINT I = 1; I <= Count; ++I) {
    SQLWCHAR Name[256];
    SQLSMALLINT Len, Type, Digits, Nullable;
    SQLULEN Size;
    Check(SQLDescribeColW(S.H, I, Name, 256, &Len, &Type, &Size, &Digits, &Nullable),
          SQL_HANDLE_STMT, S.H, "describing a column");
    Names.push_back(Utf8(Name, std::min<SQLLEN>(Len, 255)));
  }
  return Names;
}

std::vector<Row> OdbcSession::Rows(const std::string& Sql)
{
  Statement S(H->Dbc);
  S.Run(Sql);
  SQLSMALLINT Count = 0;
  Check(SQLNumResultCols(S.H, &Count), SQL_HANDLE_STMT, S.H, "counting columns");
  std::vector<Row> Result;
  for (;;) {
    SQLRETURN Rc = SQLFetch(S.H);
    // Tested before Check, which would let it pass and leave the loop reading past the last row.
    if (Rc == SQL_NO_DATA)
      break;
    Check(Rc, SQL_HANDLE_STMT, S.H, "fetching");
    Row R;
    for (SQLSMALLINT I = 1; I <= Count; ++I) {
      std::u16string Value;
      SQLWCHAR Buf[4096];
      SQLLEN Ind = 0;
      bool Null = false;
      // Long values arrive in pieces.
      for (;;) {
        // Each call goes on where the last one stopped. A value of 5000 units first reports 10000
        // bytes against a buffer of 8192, so 4095 units are taken; the next call reports 1810
        // bytes and gives the other 905.
        Rc = SQLGetData(S.H, I, SQL_C_WCHAR, Buf, sizeof Buf, &Ind);
        if (Rc == SQL_NO_DATA)
          break;
        Check(Rc, SQL_HANDLE_STMT, S.H, "reading a value");
        if (Ind == SQL_NULL_DATA) {
          Null = true;
          break;
        }
        size_t Chars = (Ind == SQL_NO_TOTAL || Ind >= (SQLLEN)sizeof Buf)
                           ? sizeof Buf / sizeof(SQLWCHAR) - 1
                           : Ind / sizeof(SQLWCHAR);
        // Pieces are joined as UTF-16 and converted once at the end, so a surrogate pair split
        // between two of them stays whole.
        Value.append(reinterpret_cast<const char16_t*>(Buf), Chars);
        if (Rc == SQL_SUCCESS)
          break;
      }
      // NULL stays distinct from an empty string, which arrives with a length of 0.
      if (Null)
        R.push_back(std::nullopt);
      else
        R.push_back(QString::fromStdU16String(Value).toStdString());
    }
    Result.push_back(std::move(R));
  }
  return Result;
}

std::optional<std::string> OdbcSession::Scalar(const std::string& Sql)
{
  auto R = Rows(Sql);
  // A result without rows and a NULL in the first column both come back as nullopt.
  if (R.empty() || R[0].empty())
    return std::nullopt;
  return R[0][0];
}

void ResetDatabase()
{
  // A database cannot be dropped by a session connected to it, so this one goes to postgres.
  OdbcSession Admin(DriverConnectionString("postgres"));
  const std::string Name = "\"" + DatabaseName() + "\"";
  // FORCE ends the sessions still open on the database, so connections made before a reset are of
  // no use after it.
  Admin.Exec("DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)");
  Admin.Exec("CREATE DATABASE " + Name + " TEMPLATE velmora_template");
}

std::set<long long> OtherBackends(OdbcSession& Session)
{
  std::set<long long> Pids;
  // Counts the sessions of the same user on the same database and leaves out the one asking.
  for (const Row& R : Session.Rows("select pid from pg_stat_activity "
                                   "where usename = current_user and datname = current_database() "
                                   "and pid <> pg_backend_pid()"))
    if (R.at(0))
      Pids.insert(std::stoll(*R.at(0)));
  return Pids;
}

std::set<long long> OtherBackendsOnce(OdbcSession& Session,
                                      const std::function<bool(const std::set<long long>&)>& Wanted)
{
  std::set<long long> Now = OtherBackends(Session);
  // Asks again every 50 ms, at most 200 times, about ten seconds besides the queries. The last set
  // is returned even if Wanted never accepted it, so the caller must check it.
  for (int I = 0; I < 200 && !Wanted(Now); ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Now = OtherBackends(Session);
  }
  return Now;
}

}  // namespace testsupport
