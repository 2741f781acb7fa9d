// RightsMatrixTest.cpp: every right the server gives each group, the
// pre-login account and PUBLIC on our tables, columns, sequences, schemas,
// owner-rights functions and the database, read from the catalog and
// compared cell by cell with what each group's forms need. A new table or
// column, or a new grant, shows up here before it can be written.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// What each group's forms need, and nothing more. Change the rights in
// db/rights.sql, db/prelogin.sql or db/schema.sql and this table together.
//
// Roles: admin, user, clerk, economist (velmora_*), prelogin
// (velmora_prelogin), public. The groups inherit: admin has what user has,
// and every group what velmora_staff has.
// Objects: a table or view ("schema.name"), "relations" (every table and
// view of ours; "-schema.name" beside it leaves that one out), "sequences" (every sequence of ours), a sequence, a schema,
// a function that runs with the owner's rights ("schema.name"), "database".
// Columns: "*" for every column (and for the rights that have no columns:
// DELETE, TRUNCATE, TRIGGER, USAGE, EXECUTE, CREATE, TEMPORARY), else the
// columns by name.
struct TNeed {
  const char* Roles;
  const char* Objects;
  const char* Actions;
  const char* Columns;
};

const TNeed FormsNeed[] = {
  // Everyone who signs in reads everything and draws keys; the
  // administrators write everything ("Очистить базу", the users, the roles,
  // the version table).
  {"admin user clerk economist", "relations", "SELECT", "*"},
  {"admin user clerk economist", "sequences", "USAGE SELECT", "*"},
  {"admin", "relations -stk_stocks.stock -stk_stocks.spec_out", "INSERT UPDATE DELETE", "*"},
  {"admin", "stk_stocks.spec_out", "UPDATE", "*"},
  // The administrators empty the document tables through the server ("Очистить
  // базу"); no group holds TRUNCATE, REFERENCES or TRIGGER.
  {"admin", "public.clean_out", "EXECUTE", "*"},
  // PostgreSQL's default: anyone may make temporary objects. The functions
  // that run as the owner keep them out of their names.
  {"admin user clerk economist prelogin public", "database", "TEMPORARY", "*"},
  // The documents: requests, receipts, issues, shipments, purchases.
  {"admin user clerk economist", "mnf_app.app_doc stk_stocks.stock_in stk_stocks.spec_in stk_purchase.purchase_doc "
                                 "stk_purchase.purchase_spec", "INSERT UPDATE DELETE", "*"},
  {"admin user clerk economist", "mnf_app.app_spec", "INSERT",
   "cnt cost_price id_app_doc id_gds id_ii id_ral price"},
  {"admin user clerk economist", "mnf_app.app_spec", "UPDATE",
   "accept accept_stock cnt cost_price gds_price id_gds id_ii id_ral job_price price state"},
  {"admin user clerk economist", "mnf_app.app_spec", "DELETE", "*"},
  {"admin user clerk economist", "mnf_proc_tech.tp_operation stk_stocks.stock_out", "INSERT", "*"},
  {"admin user clerk economist", "stk_stocks.stock_out", "UPDATE", "*"},
  {"admin user clerk economist", "stk_stocks.spec_out", "UPDATE", "accept"},
  // The postings and the version stamp.
  {"admin user clerk economist", "stk_stocks.post_receipt_line stk_stocks.post_finished_goods "
                                 "stk_stocks.reserve_line_stock stk_stocks.lock_line_stock "
                                 "stk_stocks.choose_issue_warehouse public.stamp_version", "EXECUTE", "*"},
  // The ordinary users: the reference books, the shift log with its crews
  // and bookkeeping, the time sheet, the work done on request lines.
  {"admin user", "cmn_department.department hrms_staffpos.staffpos cmn_contractor.jur_person cmn_contractor.person "
                 "cmn_msm.msm cmn_inventory_items.nomenclature cmn_inventory_items.inventory_items "
                 "mnf_operation.operation_type mnf_operation.operation mnf_proc_tech.proc_tech accounts_dep.norm "
                 "accounts_dep.person_temp accounts_dep.h_tabel", "INSERT UPDATE DELETE", "*"},
  // The shift log: a record's worker and hours; the save, the crew's
  // sharing and the clear of a line's work are the server's.
  {"admin user", "accounts_dep.smena", "UPDATE", "time vvod w_id"},
  {"admin user", "accounts_dep.save_shift_record mnf_app.clear_line_work accounts_dep.divide_between_person",
   "EXECUTE", "*"},
  // Before the sign-in: the login looked up, the version lock.
  {"prelogin", "adm_user.users", "SELECT", "id id_person s_name"},
  {"prelogin", "public.ver", "SELECT", "*"},
  {"prelogin", "public.stamp_version", "EXECUTE", "*"},
};
// ---------------------------------------------------------------------------

std::vector<std::string> Words(const std::string& S)
{
  std::istringstream In(S);
  std::vector<std::string> W;
  for (std::string X; In >> X;)
    W.push_back(X);
  return W;
}

std::string RoleName(const std::string& Short)
{
  return Short == "public" ? "public" : "velmora_" + Short;
}

// One cell: role|object|action, with the columns allowed.
using TCells = std::map<std::string, std::set<std::string>>;

// The groups each demo login is in (db/demo_roles.sql): a login's rights
// are the union of its groups' (and PUBLIC's). Any other login a site or a
// test made is read with the groups it is in.
const std::map<std::string, std::vector<std::string>> DemoLogins = {
  {"sys", {"admin"}}, {"master", {"admin"}}, {"kladov", {"clerk"}}, {"econom", {"economist"}}, {"tehnolog", {"user"}},
};

// The roles that can sign in, but the database's owner and the superusers:
// the demo logins, the pre-login account, and every login in a group of
// ours. With the groups of ours each is in, directly or not.
const char* const Logins = R"SQL(
SELECT l.rolname::text, coalesce(string_agg(g.rolname, ' ' ORDER BY g.rolname) FILTER (WHERE g.rolname IS NOT NULL), '')
  FROM pg_catalog.pg_roles l
  LEFT JOIN pg_catalog.pg_roles g ON g.rolname IN ('velmora_admin', 'velmora_user', 'velmora_clerk',
                                                   'velmora_economist', 'velmora_staff', 'velmora_prelogin')
                                 AND g.oid <> l.oid AND pg_catalog.pg_has_role(l.oid, g.oid, 'MEMBER')
 WHERE l.rolcanlogin AND NOT l.rolsuper AND l.oid <> (SELECT datdba FROM pg_catalog.pg_database
                                                      WHERE datname = pg_catalog.current_database())
 GROUP BY l.rolname
HAVING l.rolname IN ('sys', 'master', 'kladov', 'econom', 'tehnolog', 'velmora_prelogin')
    OR count(g.rolname) > 0
)SQL";

// Every right that the catalog gives, column by column, to the roles in
// (VALUES ...) ro(r).
const char* const ActualCells = R"SQL(
WITH roles(r) AS (VALUES %ROLES%),
ours AS (SELECT oid, nspname FROM pg_catalog.pg_namespace
          WHERE nspname NOT IN ('pg_catalog', 'information_schema') AND nspname NOT LIKE 'pg\_%'),
rels AS (SELECT c.oid, o.nspname || '.' || c.relname AS name, c.relkind
           FROM pg_catalog.pg_class c JOIN ours o ON o.oid = c.relnamespace)
SELECT ro.r, rels.name, ca.act, a.attname::text
  FROM roles ro, rels JOIN pg_catalog.pg_attribute a ON a.attrelid = rels.oid AND a.attnum > 0 AND NOT a.attisdropped,
       (VALUES ('SELECT'), ('INSERT'), ('UPDATE'), ('REFERENCES')) ca(act)
 WHERE rels.relkind IN ('r', 'p', 'v', 'm', 'f') AND pg_catalog.has_column_privilege(ro.r, rels.oid, a.attnum, ca.act)
UNION ALL
SELECT ro.r, rels.name, ta.act, '*' FROM roles ro, rels, (VALUES ('DELETE'), ('TRUNCATE'), ('TRIGGER')) ta(act)
 WHERE rels.relkind IN ('r', 'p', 'v', 'm', 'f') AND pg_catalog.has_table_privilege(ro.r, rels.oid, ta.act)
UNION ALL
SELECT ro.r, rels.name, sa.act, '*' FROM roles ro, rels, (VALUES ('USAGE'), ('SELECT'), ('UPDATE')) sa(act)
 WHERE rels.relkind = 'S' AND pg_catalog.has_sequence_privilege(ro.r, rels.oid, sa.act)
UNION ALL
SELECT ro.r, o.nspname || '.' || p.proname, 'EXECUTE', '*'
  FROM roles ro, pg_catalog.pg_proc p JOIN ours o ON o.oid = p.pronamespace
 WHERE p.prosecdef AND pg_catalog.has_function_privilege(ro.r, p.oid, 'EXECUTE')
UNION ALL
SELECT ro.r, o.nspname, 'CREATE', '*' FROM roles ro, ours o WHERE pg_catalog.has_schema_privilege(ro.r, o.oid, 'CREATE')
UNION ALL
SELECT ro.r, 'database', da.act, '*' FROM roles ro, (VALUES ('CREATE'), ('TEMPORARY')) da(act)
 WHERE pg_catalog.has_database_privilege(ro.r, pg_catalog.current_database(), da.act)
)SQL";

// No role that can sign in holds a right of the database's own: superuser,
// role or database making, passing row security, the owner's membership.
TEST(RightsMatrix, NoLoginHoldsTheDatabasesOwnRights)
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  for (const auto& R : Db.Rows(std::string("SELECT l.rolname, l.rolcreaterole::text || l.rolcreatedb::text || "
                                           "l.rolbypassrls::text || pg_catalog.pg_has_role(l.oid, d.datdba, 'MEMBER')::text "
                                           "FROM (") + Logins + ") x JOIN pg_catalog.pg_roles l ON l.rolname = x.rolname, "
                                           "pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()"))
    EXPECT_EQ(*R[1], "falsefalsefalsefalse") << *R[0];
}

TEST(RightsMatrix, EveryCellIsWhatTheFormsNeed)
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  // The objects "relations" and "sequences" stand for, with their columns.
  std::map<std::string, std::set<std::string>> Relations;
  for (const auto& R : Db.Rows("SELECT n.nspname || '.' || c.relname, a.attname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                               "AND NOT a.attisdropped WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f') "
                               "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                               "AND n.nspname NOT LIKE 'pg\\_%'"))
    Relations[*R[0]].insert(*R[1]);
  std::vector<std::string> Sequences;
  for (const auto& R : Db.Rows("SELECT n.nspname || '.' || c.relname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S' "
                               "AND n.nspname NOT LIKE 'pg\\_%'"))
    Sequences.push_back(*R[0]);
  ASSERT_GT(Relations.size(), 20u);
  ASSERT_GT(Sequences.size(), 10u);

  TCells Expected;
  for (const TNeed& N : FormsNeed)
    for (const std::string& Role : Words(N.Roles))
      for (const std::string& Object : Words(N.Objects)) {
        if (Object[0] == '-')   // "relations -schema.name": every relation but that one
          continue;
        std::vector<std::string> Objects{Object};
        if (Object == "relations") {
          Objects.clear();
          for (const auto& [Name, Columns] : Relations)
            if ((" " + std::string(N.Objects) + " ").find(" -" + Name + " ") == std::string::npos)
              Objects.push_back(Name);
        } else if (Object == "sequences") {
          Objects = Sequences;
        }
        for (const std::string& O : Objects)
          for (const std::string& Action : Words(N.Actions)) {
            std::set<std::string>& Cell = Expected[RoleName(Role) + "|" + O + "|" + Action];
            const bool Columned = Relations.count(O) && (Action == "SELECT" || Action == "INSERT" ||
                                                          Action == "UPDATE" || Action == "REFERENCES");
            if (std::string(N.Columns) == "*" && Columned)
              Cell.insert(Relations[O].begin(), Relations[O].end());
            else if (std::string(N.Columns) == "*")
              Cell.insert("*");
            else
              for (const std::string& C : Words(N.Columns))
                Cell.insert(C);
          }
      }

  // Every login: its cells are the union of its groups' and PUBLIC's.
  std::map<std::string, std::vector<std::string>> LoginGroups;
  for (const auto& R : Db.Rows(Logins)) {
    const std::string Login = *R[0];
    if (Login == "velmora_prelogin")
      continue;
    const auto Demo = DemoLogins.find(Login);
    std::vector<std::string> Groups;
    if (Demo != DemoLogins.end()) {
      Groups = Demo->second;
    } else {
      for (const std::string& G : Words(*R[1]))
        if (G != "velmora_staff" && G != "velmora_prelogin")
          Groups.push_back(G.substr(std::string("velmora_").size()));
    }
    LoginGroups[Login] = Groups;
    // What the login is in: exactly its groups, and through them velmora_staff.
    std::set<std::string> In;
    for (const std::string& G : Groups) {
      In.insert(RoleName(G));
      In.insert("velmora_staff");
      if (G == "admin")
        In.insert("velmora_user");
    }
    const std::vector<std::string> Actually = Words(*R[1]);
    EXPECT_EQ(std::set<std::string>(Actually.begin(), Actually.end()), In) << Login << ": its groups";
  }
  for (const std::string& Demo : {"sys", "master", "kladov", "econom", "tehnolog"})
    EXPECT_TRUE(LoginGroups.count(Demo)) << Demo << " is not a login of the demo's groups";
  const TCells Groups = Expected;
  for (const auto& [Login, Its] : LoginGroups)
    for (const auto& [Key, Columns] : Groups) {
      const std::string Role = Key.substr(0, Key.find('|'));
      const std::string Rest = Key.substr(Key.find('|'));
      bool Counts = Role == "public";
      for (const std::string& G : Its)
        Counts |= Role == RoleName(G);
      if (Counts)
        Expected[Login + Rest].insert(Columns.begin(), Columns.end());
    }

  std::string Roles = "('velmora_admin'), ('velmora_user'), ('velmora_clerk'), ('velmora_economist'), "
                      "('velmora_prelogin'), ('public')";
  for (const auto& [Login, Its] : LoginGroups) {
    std::string Quoted;
    for (char C : Login)
      Quoted += C == '\'' ? std::string("''") : std::string(1, C);
    Roles += ", ('" + Quoted + "')";
  }
  std::string Sql = ActualCells;
  Sql.replace(Sql.find("%ROLES%"), 7, Roles);
  TCells Actual;
  for (const auto& R : Db.Rows(Sql))
    Actual[*R[0] + "|" + *R[1] + "|" + *R[2]].insert(*R[3]);

  auto Text = [](const std::set<std::string>& Columns) {
    std::string T;
    for (const std::string& C : Columns)
      T += (T.empty() ? "" : " ") + C;
    return T.empty() ? std::string("(nothing)") : T;
  };
  std::set<std::string> Keys;
  for (const auto& [K, V] : Expected)
    Keys.insert(K);
  for (const auto& [K, V] : Actual)
    Keys.insert(K);
  for (const std::string& K : Keys) {
    const std::set<std::string> E = Expected.count(K) ? Expected[K] : std::set<std::string>{};
    const std::set<std::string> A = Actual.count(K) ? Actual[K] : std::set<std::string>{};
    if (E != A)
      ADD_FAILURE() << K << ": the server gives " << Text(A) << "; the forms need " << Text(E);
  }
}

}  // namespace
