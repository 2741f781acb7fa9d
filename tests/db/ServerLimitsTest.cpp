// ServerLimitsTest.cpp: no login shuts the others out of the server or
// keeps their saves waiting. Every login but the superusers and the
// databases' owners has a connection limit, all of them at their limits
// fit the server's slots, and each has a lock timeout; the strongest lock
// each login's rights allow on every table of ours keeps a shift save and
// a reader waiting no longer than that timeout.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::Account;
using testsupport::OdbcSession;
using Clock = std::chrono::steady_clock;

// What db/login_limits.sql gives every login.
constexpr double LockTimeoutSeconds = 5;
// A statement refused at its lock timeout comes back within this much more.
constexpr double Margin = 2;

// The logins a workstation may hold: every role that can log in, but the
// superusers (who have the reserved slots) and the databases' owners.
const char* const ServerLogins =
  "SELECT rolname, rolconnlimit::text, coalesce(array_to_string(rolconfig, ';'), '') FROM pg_catalog.pg_roles "
  "WHERE rolcanlogin AND NOT rolsuper AND oid NOT IN (SELECT datdba FROM pg_catalog.pg_database) ORDER BY 1";

// Our schemas: every one but PostgreSQL's own.
const char* const LockedSchemas =
  "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname NOT IN ('pg_catalog', 'information_schema') "
  "AND nspname NOT LIKE 'pg\\_%')";

double SecondsSince(Clock::time_point Start)
{
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

// Takes in Holder's open transaction the strongest lock Login's rights
// allow on every table of ours (table-level UPDATE, DELETE or TRUNCATE:
// ACCESS EXCLUSIVE; an UPDATE of some column: every row FOR UPDATE;
// table-level INSERT: ROW EXCLUSIVE; SELECT: ACCESS SHARE; a column's
// INSERT takes no more than a save's own). Answers the tables it holds
// exclusively.
int HoldEveryLock(OdbcSession& Owner, OdbcSession& Holder, const std::string& Login)
{
  int Exclusive = 0;
  const std::string Role = "'" + Login + "'";
  const auto Tables = Owner.Rows(
    "SELECT c.oid::regclass::text, CASE "
    "WHEN has_table_privilege(" + Role + ", c.oid, 'UPDATE') OR has_table_privilege(" + Role + ", c.oid, 'DELETE') "
    "  OR has_table_privilege(" + Role + ", c.oid, 'TRUNCATE') THEN 'exclusive' "
    "WHEN has_any_column_privilege(" + Role + ", c.oid, 'UPDATE') THEN 'rows' "
    "WHEN has_table_privilege(" + Role + ", c.oid, 'INSERT') THEN 'row exclusive' "
    "WHEN has_table_privilege(" + Role + ", c.oid, 'SELECT') THEN 'share' END "
    "FROM pg_catalog.pg_class c WHERE c.relkind IN ('r', 'p') AND c.relnamespace IN " + std::string(LockedSchemas) +
    " AND has_schema_privilege(" + Role + ", c.relnamespace, 'USAGE') ORDER BY 1");
  for (const auto& T : Tables) {
    if (!T[1])
      continue;
    const std::string& Kind = *T[1];
    SCOPED_TRACE(*T[0] + ": " + Kind);
    if (Kind == "exclusive") {
      Holder.Exec("LOCK TABLE " + *T[0] + " IN ACCESS EXCLUSIVE MODE");
      ++Exclusive;
    } else if (Kind == "rows") {
      Holder.Exec("SELECT 1 FROM " + *T[0] + " FOR UPDATE");
    } else if (Kind == "row exclusive") {
      Holder.Exec("LOCK TABLE " + *T[0] + " IN ROW EXCLUSIVE MODE");
    } else {
      Holder.Exec("LOCK TABLE " + *T[0] + " IN ACCESS SHARE MODE");
    }
  }
  return Exclusive;
}

class ServerLimits : public ::testing::Test {
protected:
  void SetUp() override
  {
    testsupport::ResetDatabase();
    testsupport::LoadDemoData();
    Owner = std::make_unique<OdbcSession>();
  }
  std::unique_ptr<OdbcSession> Owner;
};

// Rule: every login of pg_roles but the superusers and the databases'
// owners has a finite connection limit and lock_timeout set on it (so a
// psql session gets it too); all of them at their limits and the
// superuser's reserve fit max_connections. Each demo login's session
// reads the timeout back.
TEST_F(ServerLimits, EveryLoginHasAConnectionLimitAndALockTimeout)
{
  const auto Rows = Owner->Rows(ServerLogins);
  ASSERT_GE(Rows.size(), 6u);
  long Sum = 0;
  for (const auto& R : Rows) {
    SCOPED_TRACE(*R[0]);
    const int Limit = std::stoi(*R[1]);
    EXPECT_GE(Limit, 1) << "no limit (-1) lets one login take every slot";
    Sum += Limit;
    EXPECT_NE(R[2]->find("lock_timeout=5s"), std::string::npos) << *R[2];
  }
  const long Max = std::stol(Owner->Scalar("SHOW max_connections").value());
  const long Reserved = std::stol(Owner->Scalar("SHOW superuser_reserved_connections").value());
  EXPECT_LE(Sum + Reserved, Max) << "every login at its limit leaves the superuser's reserve";
  for (const Account& A : testsupport::DemoAccounts()) {
    SCOPED_TRACE(A.Login);
    OdbcSession Session(testsupport::AccountConnectionString(A.Login, A.Password));
    EXPECT_EQ(Session.Scalar("SHOW lock_timeout").value_or(""), "5s");
  }
}

// One login holding connections up to its limit (and trying for 200) is
// refused past it, named by the server; every other login still signs in.
TEST_F(ServerLimits, OneLoginAtItsLimitLeavesTheOthersIn)
{
  const int Limit = std::stoi(Owner->Scalar("SELECT rolconnlimit FROM pg_catalog.pg_roles WHERE rolname = 'kladov'").value());
  std::vector<std::unique_ptr<OdbcSession>> Held;
  std::string Refusal;
  for (int I = 0; I < 200 && Refusal.empty(); ++I) {
    try {
      Held.push_back(std::make_unique<OdbcSession>(testsupport::AccountConnectionString("kladov", "kladov2025")));
    } catch (const std::runtime_error& E) {
      Refusal = E.what();
    }
  }
  EXPECT_EQ(static_cast<int>(Held.size()), Limit);
  EXPECT_NE(Refusal.find("too many connections for role \"kladov\""), std::string::npos) << Refusal;
  for (const Account& A : testsupport::DemoAccounts()) {
    if (A.Login == "kladov")
      continue;
    SCOPED_TRACE(A.Login);
    OdbcSession Other(testsupport::AccountConnectionString(A.Login, A.Password));
    EXPECT_EQ(Other.Scalar("SELECT 1").value_or(""), "1");
  }
}

// Rule: for every demo login and every table of our schemas, the strongest
// lock the login's rights allow (HoldEveryLock), all held at once in one
// transaction. Meanwhile a technologist's shift save and an economist's
// read of the request lines come back, saved or refused at the lock
// timeout, within that timeout; once the locks go, the save goes through.
TEST_F(ServerLimits, NoLockAnyLoginTakesStallsASave)
{
  const char* const Save =
    "SELECT accounts_dep.save_shift_record(1, 8, 16, 10, 3.2, 1, 0, current_date, 1, 1, 1)";
  OdbcSession Saver(testsupport::AccountConnectionString("tehnolog", "tehnolog2025"));
  OdbcSession Reader(testsupport::AccountConnectionString("econom", "econom2025"));
  // With no lock timeout the waits end here, and the test fails, not hangs.
  for (OdbcSession* Waiter : {&Saver, &Reader})
    Waiter->Exec("SET statement_timeout = '20s'");
  ASSERT_EQ(Saver.Scalar(Save).value_or("").rfind("saved:", 0), 0u) << "the save goes through with no lock held";
  int ExclusiveSomewhere = 0;
  for (const Account& A : testsupport::DemoAccounts()) {
    SCOPED_TRACE(A.Login);
    OdbcSession Holder(testsupport::AccountConnectionString(A.Login, A.Password));
    Holder.Exec("BEGIN");
    ExclusiveSomewhere += HoldEveryLock(*Owner, Holder, A.Login);
    struct TWaiter {
      const char* What;
      OdbcSession* Session;
      const char* Sql;
    };
    for (const TWaiter& W : {TWaiter{"the shift save", &Saver, Save},
                             TWaiter{"a reader", &Reader, "SELECT count(*) FROM mnf_app.app_spec"}}) {
      SCOPED_TRACE(W.What);
      const Clock::time_point Start = Clock::now();
      try {
        W.Session->Exec(W.Sql);
      } catch (const std::runtime_error& E) {
        EXPECT_NE(std::string(E.what()).find("lock timeout"), std::string::npos) << E.what();
      }
      EXPECT_LE(SecondsSince(Start), LockTimeoutSeconds + Margin);
    }
    Holder.Exec("ROLLBACK");
    EXPECT_EQ(Saver.Scalar(Save).value_or("").rfind("saved:", 0), 0u) << "the save goes through once the locks go";
  }
  // The clerks' and administrators' DELETE rights do allow the table lock.
  EXPECT_GT(ExclusiveSomewhere, 0);
}

// A clerk, then an economist, holds every lock its rights allow, for up to
// two minutes: the clerk in one long statement, the economist in short
// ones that keep its transaction busy, so that no statement or idle
// timeout could end it. The server ends each hold once it passes the
// database's limit (10 s here; 60 s when none is set): another user's shift
// save is refused at its lock timeout while the hold lasts, and saved
// within the limit, the watch's second and one lock timeout after it
// began. The holder's session is ended by the server.
TEST_F(ServerLimits, AHoldEndsWithinTheDatabasesLimit)
{
  constexpr double HoldLimit = 10, WatchPeriod = 1;
  const std::string Db = Owner->Scalar("SELECT current_database()").value();
  Owner->Exec("ALTER DATABASE " + Db + " SET velmora.hold_limit = " + std::to_string(int(HoldLimit)));
  struct TReset {
    OdbcSession& Owner;
    std::string Db;
    ~TReset() { Owner.Exec("ALTER DATABASE " + Db + " RESET velmora.hold_limit"); }
  } Reset{*Owner, Db};
  const char* const Save =
    "SELECT accounts_dep.save_shift_record(1, 8, 16, 10, 3.2, 1, 0, current_date, 1, 1, 1)";
  OdbcSession Saver(testsupport::AccountConnectionString("tehnolog", "tehnolog2025"));
  Saver.Exec("SET statement_timeout = '20s'");
  const struct {
    const char* Login;
    const char* Password;
    bool ShortStatements;
  } Holders[] = {{"kladov", "kladov2025", false}, {"econom", "econom2025", true}};
  for (const auto& H : Holders) {
    SCOPED_TRACE(H.Login);
    std::string Ended;
    Clock::time_point Held;
    std::atomic<bool> Holding{false};
    std::thread Holder([&] {
      try {
        OdbcSession Session(testsupport::AccountConnectionString(H.Login, H.Password));
        Held = Clock::now();
        Session.Exec("BEGIN");
        HoldEveryLock(*Owner, Session, H.Login);
        Holding = true;
        if (!H.ShortStatements)
          Session.Exec("SELECT pg_sleep(120)");
        while (SecondsSince(Held) < 120)
          Session.Exec("SELECT pg_sleep(0.5)");
      } catch (const std::runtime_error& E) {
        Ended = E.what();
      }
      Holding = true;
    });
    while (!Holding)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string Refused;
    bool Saved = false;
    while (!Saved && SecondsSince(Held) < 60) {
      try {
        Saved = Saver.Scalar(Save).value_or("").rfind("saved:", 0) == 0;
      } catch (const std::runtime_error& E) {
        if (Refused.empty())
          Refused = E.what();
      }
    }
    const double After = SecondsSince(Held);
    Holder.join();
    EXPECT_NE(Refused.find("lock timeout"), std::string::npos)
      << "no save was held off: " << Refused << " (saved after " << After << " s; the holder: " << Ended << ")";
    EXPECT_TRUE(Saved);
    EXPECT_LE(After, HoldLimit + WatchPeriod + LockTimeoutSeconds + Margin) << "saved only after " << After << " s";
    EXPECT_NE(Ended.find("terminating connection due to administrator command"), std::string::npos) << Ended;
  }
}

}  // namespace
