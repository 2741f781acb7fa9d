// RightsMatrixTest.cpp: every right the server gives each group, the
// pre-login account and PUBLIC on our tables, columns, sequences, schemas,
// owner-rights functions and the database, read from the catalog and
// compared cell by cell with what each group's forms need. A new table or
// column, or a new grant, shows up here before it can be written.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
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
  // Everyone who signs in reads everything and draws keys.
  {"admin user clerk economist", "relations", "SELECT", "*"},
  {"admin user clerk economist", "sequences", "USAGE SELECT", "*"},
  // The administrators: the roles book; they empty the document tables
  // through the server ("Очистить базу"). No group holds TRUNCATE,
  // REFERENCES or TRIGGER.
  {"admin", "adm_role.roles", "INSERT", "b_active d_begin s_caption s_name"},
  {"admin", "adm_role.roles", "UPDATE", "b_active d_begin d_end s_caption s_name"},
  {"admin", "public.clean_out", "EXECUTE", "*"},
  // PostgreSQL's default: anyone may make temporary objects. The functions
  // that run as the owner keep them out of their names.
  {"admin user clerk economist prelogin public", "database", "TEMPORARY", "*"},
  // The documents: requests, receipts, issues, shipments, purchases. No key
  // is written, and a reference only where a form sets it.
  {"admin user clerk economist", "mnf_app.app_doc stk_stocks.stock_in stk_stocks.spec_in stk_purchase.purchase_doc "
                                 "stk_purchase.purchase_spec mnf_app.app_spec", "DELETE", "*"},
  {"admin user clerk economist", "mnf_app.app_doc", "INSERT", "d_mnf d_out id_app_doc id_app_spec id_jur_person id_person"},
  {"admin user clerk economist", "mnf_app.app_doc", "UPDATE", "d_mnf d_out id_jur_person id_person"},
  {"admin user clerk economist", "mnf_app.app_spec", "INSERT",
   "cnt cost_price id_app_doc id_gds id_ii id_ral price"},
  {"admin user clerk economist", "mnf_app.app_spec", "UPDATE", "accept accept_stock gds_price job_price state"},
  {"admin user clerk economist", "mnf_proc_tech.tp_operation", "INSERT", "app_spec_id cnt done operation_id orderby tp_id"},
  {"admin user clerk economist", "stk_stocks.stock_in", "INSERT UPDATE", "date_in id_accomp_doc id_department id_jur_pers"},
  {"admin user clerk economist", "stk_stocks.spec_in", "INSERT", "cnt_gds id_gds id_msm id_purchase_spec id_stock_in price"},
  {"admin user clerk economist", "stk_stocks.spec_in", "UPDATE", "cnt_gds id_gds id_msm id_stock_in price"},
  {"admin user clerk economist", "stk_stocks.spec_out", "UPDATE", "accept"},
  {"admin user clerk economist", "stk_stocks.stock_out", "INSERT", "date_out id_accomp_doc id_app_doc id_jur_pers"},
  {"admin user clerk economist", "stk_purchase.purchase_doc", "INSERT", "d_in id_app_doc id_app_spec id_jur_person id_person"},
  {"admin user clerk economist", "stk_purchase.purchase_doc", "UPDATE", "d_in id_jur_person id_person"},
  {"admin user clerk economist", "stk_purchase.purchase_spec", "INSERT", "cnt gds_price id_gds id_purchase_doc"},
  {"admin user clerk economist", "stk_purchase.purchase_spec", "UPDATE", "gds_price state"},
  // The postings and the version stamp.
  {"admin user clerk economist", "stk_stocks.post_receipt_line stk_stocks.post_finished_goods "
                                 "stk_stocks.reserve_line_stock stk_stocks.lock_line_stock "
                                 "stk_stocks.choose_issue_warehouse public.stamp_version", "EXECUTE", "*"},
  // The ordinary users: the reference books, the norms, the crews, the time
  // sheet. An item's cost price is the postings'.
  {"admin user", "cmn_department.department hrms_staffpos.staffpos cmn_contractor.jur_person cmn_contractor.person "
                 "cmn_inventory_items.nomenclature cmn_inventory_items.inventory_items mnf_operation.operation_type "
                 "mnf_operation.operation mnf_proc_tech.proc_tech accounts_dep.norm accounts_dep.person_temp "
                 "accounts_dep.h_tabel", "DELETE", "*"},
  {"admin user", "cmn_department.department", "INSERT UPDATE", "id_parent s_caption s_description s_type type"},
  {"admin user", "hrms_staffpos.staffpos", "INSERT UPDATE", "id_department s_caption s_description"},
  {"admin user", "cmn_contractor.jur_person", "INSERT UPDATE", "s_caption s_full_caption s_inn s_ogrn"},
  {"admin user", "cmn_contractor.person", "INSERT UPDATE",
   "id_department id_role id_staffpos s_caption s_first_name s_second_name s_third_name"},
  {"admin user", "cmn_inventory_items.nomenclature", "INSERT UPDATE", "id_department s_caption"},
  {"admin user", "cmn_inventory_items.inventory_items", "INSERT UPDATE",
   "id_msm id_nom id_type marka massa massa_kg ral ral_cons thick width"},
  {"admin user", "mnf_operation.operation_type", "INSERT UPDATE", "s_caption s_description"},
  {"admin user", "mnf_operation.operation", "INSERT", "id_inventory_items id_proc_tech id_state id_type orderby price"},
  {"admin user", "mnf_operation.operation", "UPDATE", "id_inventory_items id_state id_type orderby price"},
  {"admin user", "mnf_proc_tech.proc_tech", "INSERT UPDATE", "id_gds id_inventory_items s_caption"},
  {"admin user", "accounts_dep.norm", "INSERT", "norma o_id price prize"},
  {"admin user", "accounts_dep.norm", "UPDATE", "norma price prize"},
  {"admin user", "accounts_dep.person_temp", "INSERT", "id_person id_smena"},
  {"admin user", "accounts_dep.h_tabel", "INSERT",
   "d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 d17 d18 d19 d20 d21 d22 d23 d24 d25 d26 d27 d28 d29 d30 d31 "
   "month smena w_id year"},
  {"admin user", "accounts_dep.h_tabel", "UPDATE",
   "d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 d17 d18 d19 d20 d21 d22 d23 d24 d25 d26 d27 d28 d29 d30 d31"},
  // The shift log: a record's worker and hours; the save, the crew's
  // sharing and the clear of a line's work are the server's.
  {"admin user", "accounts_dep.smena", "UPDATE", "time vvod w_id"},
  {"admin user", "accounts_dep.save_shift_record mnf_app.clear_line_work accounts_dep.divide_between_person",
   "EXECUTE", "*"},
  // Before the sign-in: the version lock.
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

// Every role that can sign in, but the database's owner and the superusers
// (a login in no group of ours too: it holds what PUBLIC holds). With the
// groups of ours each is in, directly or not.
const char* const Logins = R"SQL(
SELECT l.rolname::text, coalesce(string_agg(g.rolname, ' ' ORDER BY g.rolname) FILTER (WHERE g.rolname IS NOT NULL), '')
  FROM pg_catalog.pg_roles l
  LEFT JOIN pg_catalog.pg_roles g ON g.rolname IN ('velmora_admin', 'velmora_user', 'velmora_clerk',
                                                   'velmora_economist', 'velmora_staff', 'velmora_prelogin')
                                 AND g.oid <> l.oid AND pg_catalog.pg_has_role(l.oid, g.oid, 'MEMBER')
 WHERE l.rolcanlogin AND NOT l.rolsuper AND l.oid <> (SELECT datdba FROM pg_catalog.pg_database
                                                      WHERE datname = pg_catalog.current_database())
 GROUP BY l.rolname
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

// Each cell where the server gives other than the forms need, as
// "role|object|action: what it gives; what the forms need".
std::vector<std::string> CellsNotAsTheFormsNeed(testsupport::OdbcSession& Db)
{
  std::vector<std::string> Differences;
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
  EXPECT_GT(Relations.size(), 20u);
  EXPECT_GT(Sequences.size(), 10u);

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
  for (const char* Demo : {"sys", "master", "kladov", "econom", "tehnolog"})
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
  for (const auto& [Login, Its] : LoginGroups)
    Roles += ", (" + testsupport::SqlQuoted(Login) + ")";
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
      Differences.push_back(K + ": the server gives " + Text(A) + "; the forms need " + Text(E));
  }
  return Differences;
}

TEST(RightsMatrix, EveryCellIsWhatTheFormsNeed)
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  for (const std::string& D : CellsNotAsTheFormsNeed(Db))
    ADD_FAILURE() << D;
}

// A login in none of our groups holds what PUBLIC holds: a right given to
// it alone is seen like any other.
TEST(RightsMatrix, LoginOutsideTheGroupsIsSeen)
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  const testsupport::TestLogin Lone("lone", "lone2025");
  Db.Exec("GRANT USAGE ON SCHEMA stk_stocks TO lone");
  Db.Exec("GRANT UPDATE (count) ON stk_stocks.stock TO lone");
  const std::vector<std::string> Seen = CellsNotAsTheFormsNeed(Db);
  Db.Exec("REVOKE ALL ON stk_stocks.stock FROM lone");
  Db.Exec("REVOKE ALL ON SCHEMA stk_stocks FROM lone");
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].substr(0, Seen[0].find(':')), "lone|stk_stocks.stock|UPDATE");
}

// ---------------------------------------------------------------------------
// The write rights against what the client writes: each group's INSERT,
// UPDATE and DELETE rights, column by column, come from a write of the
// client's tests by a login of that group (tests/db/ClientWrites.txt, made
// by scripts/client-writes.py from the write trace of the app and desktop
// tests), or from the list below, each with its reason. A login holds no
// write right but its groups'.

// Written by a form, but by no test's login of the group.
struct TUntraced {
  const char* Group;
  const char* Table;
  const char* Action;
  const char* Columns;
  const char* Reason;
};
const TUntraced Untraced[] = {
  {"user", "accounts_dep.h_tabel", "INSERT UPDATE",
   "d1 d2 d3 d4 d5 d6 d7 d8 d9 d10 d11 d12 d13 d14 d15 d16 d17 d18 d19 d20 d21 d22 d23 d24 d25 d26 d27 d28 d29 d30 d31",
   "the save and the time-sheet report write the day of the record's date: every day of a month"},
  {"user", "accounts_dep.norm", "INSERT", "prize", "the norms grid writes a norm's bonus as it writes its price"},
};

// The tables whose forms the client offers each group (its menu rights):
// what the forms wrote as a login of no group ("forms" in the file) counts
// for these.
const std::map<std::string, std::string> FormsOffered = {
  {"velmora_staff", "mnf_app.app_doc mnf_app.app_spec mnf_proc_tech.tp_operation stk_stocks.stock_in stk_stocks.spec_in "
                    "stk_stocks.spec_out stk_stocks.stock_out stk_purchase.purchase_doc stk_purchase.purchase_spec"},
  {"velmora_user", "cmn_department.department hrms_staffpos.staffpos cmn_contractor.jur_person cmn_contractor.person "
                   "cmn_inventory_items.nomenclature cmn_inventory_items.inventory_items mnf_operation.operation_type "
                   "mnf_operation.operation mnf_proc_tech.proc_tech accounts_dep.norm accounts_dep.person_temp "
                   "accounts_dep.h_tabel accounts_dep.smena"},
  {"velmora_admin", "adm_role.roles"},
};

// The groups a login of each group is in, by inheritance: whose writes
// justify a group's own rights.
const std::map<std::string, std::vector<std::string>> WritersOf = {
  {"velmora_staff", {"clerk", "economist", "user", "admin"}},
  {"velmora_clerk", {"clerk"}},
  {"velmora_economist", {"economist"}},
  {"velmora_user", {"user", "admin"}},
  {"velmora_admin", {"admin"}},
  {"velmora_prelogin", {}},
  {"public", {}},
};

// The write cells of Role: "table|ACTION|column" ("*" for DELETE and the
// rights without columns).
std::set<std::string> WriteCells(testsupport::OdbcSession& Db, const std::string& Role)
{
  std::string Sql = ActualCells;
  Sql.replace(Sql.find("%ROLES%"), 7, "(" + testsupport::SqlQuoted(Role) + ")");
  std::set<std::string> Cells;
  for (const auto& R : Db.Rows(Sql))
    if (*R[2] != "SELECT" && *R[2] != "USAGE" && *R[2] != "EXECUTE" && *R[2] != "TEMPORARY")
      Cells.insert(*R[1] + "|" + *R[2] + "|" + *R[3]);
  return Cells;
}

// What the client's tests wrote, by the group of the login: "table|ACTION|column"
// cells ("*" for DELETE).
std::map<std::string, std::set<std::string>> TracedWrites()
{
  std::map<std::string, std::set<std::string>> Traced;
  const char* Source = std::getenv("VELMORA_SOURCE_DIR");
  if (!Source)
    return Traced;
  std::ifstream In(std::string(Source) + "/tests/db/ClientWrites.txt");
  for (std::string Line; std::getline(In, Line);) {
    const std::vector<std::string> W = Words(Line);
    if (W.size() < 3 || W[0][0] == '#')
      continue;
    const std::string Cell = W[1] + "|" + W[2] + "|";
    if (W.size() == 3)
      Traced[W[0]].insert(Cell + "*");
    for (size_t I = 3; I < W.size(); ++I)
      Traced[W[0]].insert(Cell + W[I]);
  }
  return Traced;
}

TEST(RightsMatrix, NoGroupWritesBeyondWhatItsFormsWrite)
{
  testsupport::ResetDatabase();
  testsupport::OdbcSession Db;
  std::map<std::string, std::set<std::string>> Traced = TracedWrites();
  ASSERT_GT(Traced["user"].size(), 20u) << "tests/db/ClientWrites.txt";
  std::map<std::string, std::set<std::string>> Reasoned;
  for (const TUntraced& U : Untraced)
    for (const std::string& G : Words(U.Group))
      for (const std::string& A : Words(U.Action))
        for (const std::string& C : Words(U.Columns))
          Reasoned[G].insert(std::string(U.Table) + "|" + A + "|" + C);

  std::map<std::string, std::set<std::string>> Own;
  const std::set<std::string> Staff = WriteCells(Db, "velmora_staff");
  const std::set<std::string> Users = WriteCells(Db, "velmora_user");
  for (const auto& [Group, Writers] : WritersOf) {
    // The group's own rights: not those it has from velmora_staff (or, for
    // the administrators, from velmora_user).
    for (const std::string& Cell : WriteCells(Db, Group))
      if (Group == "velmora_staff" || Group == "public" || Group == "velmora_prelogin" ||
          (!Staff.count(Cell) && !(Group == "velmora_admin" && Users.count(Cell))))
        Own[Group].insert(Cell);
    const auto Offered = FormsOffered.find(Group);
    for (const std::string& Cell : Own[Group]) {
      bool Why = Offered != FormsOffered.end() && Traced["forms"].count(Cell) &&
                 (" " + Offered->second + " ").find(" " + Cell.substr(0, Cell.find('|')) + " ") != std::string::npos;
      for (const std::string& W : Writers)
        Why |= Traced[W].count(Cell) || Reasoned[W].count(Cell);
      EXPECT_TRUE(Why) << Group << " may write " << Cell << ", which no form of its logins writes";
    }
  }
  // A login writes what its groups and PUBLIC may, nothing of its own.
  for (const auto& R : Db.Rows(Logins)) {
    std::set<std::string> May = Own["public"];
    for (const std::string& G : Words(*R[1]))
      for (const std::string& Cell : WriteCells(Db, G))
        May.insert(Cell);
    for (const std::string& Cell : WriteCells(Db, *R[0]))
      EXPECT_TRUE(May.count(Cell)) << "the login " << *R[0] << " may write " << Cell << " beyond its groups";
  }
}

// ---------------------------------------------------------------------------
// Every number a form writes is held by the server to what its box takes, so
// that no posting's cast or sum meets a number it cannot compute: a column
// of fixed precision and scale, or one whose check refuses a decimal more
// and a whole digit more than the box takes (nothing rounded). The columns
// come from the catalog and the client's write trace; a new one fails here
// until its box is named.

struct TNumberBox {
  const char* Column;   // schema.table.column
  int Whole;
  int Fraction;
  const char* Box;      // the form's box that writes it
};
const TNumberBox NumberBoxes[] = {
  {"cmn_inventory_items.inventory_items.massa", 15, 6, "Расх. МТР, stock-item editor"},
  {"cmn_inventory_items.inventory_items.width", 15, 6, "Длина (мм), stock-item editor"},
  {"cmn_inventory_items.inventory_items.thick", 15, 6, "Толщина (мм), stock-item editor"},
  {"cmn_inventory_items.inventory_items.ral_cons", 15, 6, "Расх. краски, stock-item editor"},
  {"cmn_inventory_items.inventory_items.massa_kg", 11, 4, "Масса, stock-item editor"},
  {"mnf_operation.operation.price", 11, 4, "Цена, operation editor"},
  {"mnf_app.app_spec.cnt", 15, 6, "Количество, request line"},
  {"mnf_app.app_spec.price", 15, 6, "Цена, request line"},
  {"mnf_app.app_spec.cost_price", 15, 6, "the item's cost price, four places, copied by the request line"},
  {"mnf_app.app_spec.gds_price", 11, 4, "the issued material's sum, worked out on acceptance"},
  {"mnf_app.app_spec.job_price", 11, 4, "the work's sum, worked out on acceptance"},
  {"mnf_proc_tech.tp_operation.cnt", 15, 6, "the request line's Количество, copied per operation"},
  {"mnf_proc_tech.tp_operation.done", 11, 4, "the shift records' Кол-во (four places) added up"},
  {"stk_purchase.purchase_spec.cnt", 15, 6, "Количество, purchase line; the reservation's shortfall"},
  {"stk_purchase.purchase_spec.gds_price", 15, 6, "Цена, purchase line and its price dialog"},
  {"stk_stocks.spec_in.cnt_gds", 15, 6, "Количество, receipt line"},
  {"stk_stocks.spec_in.price", 15, 6, "Цена, receipt line"},
};

// Floating columns: the form's field is a floating number, which the column
// holds as it is.
const char* const FloatingColumns[] = {
  "accounts_dep.norm.price",   // the norms grid's "Цена" (a floating field)
};

TEST(RightsMatrix, EveryNumberAFormWritesIsHeldToItsBox)
{
  testsupport::ResetDatabase();
  testsupport::LoadDemoData();
  testsupport::OdbcSession Db;
  std::set<std::string> Written;
  for (const auto& [Group, Cells] : TracedWrites())
    for (const std::string& Cell : Cells)
      if (Cell.back() != '*')
        Written.insert(Cell.substr(0, Cell.find('|')) + "." + Cell.substr(Cell.rfind('|') + 1));
  ASSERT_GT(Written.size(), 50u) << "tests/db/ClientWrites.txt";
  int Numbers = 0;
  for (const std::string& Column : Written) {
    SCOPED_TRACE(Column);
    const size_t Dot = Column.rfind('.');
    const std::string Table = Column.substr(0, Dot), Name = Column.substr(Dot + 1);
    // The column's type, a domain's base type for a domain.
    const auto Type = Db.Rows("SELECT coalesce(nullif(t.typbasetype, 0), a.atttypid)::regtype::text, "
                              "CASE WHEN t.typbasetype <> 0 THEN t.typtypmod ELSE a.atttypmod END "
                              "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                              "WHERE a.attrelid = '" + Table + "'::regclass AND a.attname = '" + Name + "'");
    ASSERT_EQ(Type.size(), 1u) << "no such column";
    const std::string Kind = *Type[0][0];
    const int Mod = std::stoi(*Type[0][1]);
    if (Kind == "real" || Kind == "double precision") {
      EXPECT_NE(std::find_if(std::begin(FloatingColumns), std::end(FloatingColumns),
                             [&](const char* C) { return Column == C; }),
                std::end(FloatingColumns))
        << "a floating column that a form writes: give it the precision and scale of its box";
      continue;
    }
    if (Kind != "numeric")
      continue;
    ++Numbers;
    const TNumberBox* Box = nullptr;
    for (const TNumberBox& B : NumberBoxes)
      if (Column == B.Column)
        Box = &B;
    // A whole figure (an integer box) held by its check to whole numbers
    // within the integer range.
    // (A reference kept as numeric(15,0) before keeps its 15 digits.)
    const std::string WholeCheck =
      Db.Scalar("SELECT pg_catalog.pg_get_constraintdef(oid) FROM pg_catalog.pg_constraint WHERE conrelid = '" + Table +
                "'::regclass AND conname = '" + (Table.substr(Table.rfind('.') + 1) + "_" + Name).substr(0, 56) + "_whole'")
        .value_or("");
    const TNumberBox Whole = {Column.c_str(), WholeCheck.find("999999999999999") != std::string::npos ? 15 : 10, 0,
                              "a whole figure"};
    if (Mod < 4 && !Box && !WholeCheck.empty())
      Box = &Whole;
    if (Mod >= 4) {
      const int Precision = ((Mod - 4) >> 16) & 0xffff, Scale = (Mod - 4) & 0xffff;
      if (Box) {
        EXPECT_EQ(Precision - Scale, Box->Whole) << Box->Box;
        EXPECT_EQ(Scale, Box->Fraction) << Box->Box;
      } else {
        EXPECT_EQ(Scale, 0) << "a number with decimals a form writes: name its box";
      }
      continue;
    }
    if (!Box) {
      ADD_FAILURE() << "a number of any precision and scale that a form writes: hold it to its box";
      continue;
    }
    // A decimal more and a whole digit more are refused by the column's
    // own check (tried on one row, in a transaction undone either way).
    // A row still open: a received shift record is closed to every account.
    const std::string Row = "(SELECT t.ctid FROM " + Table + " t WHERE coalesce(pg_catalog.to_jsonb(t) ->> 'ok', '') <> "
                            "'ok' ORDER BY t.ctid LIMIT 1)";
    ASSERT_NE(Db.Scalar("SELECT count(*) FROM " + Table).value_or("0"), "0") << "no row to try it on";
    const std::string Before = Db.Scalar("SELECT " + Name + "::text FROM " + Table + " WHERE ctid = " + Row).value_or("");
    // Each refused by what holds the column to its box: one of the checks
    // on it; a fraction in a reference by the trigger that looks its row
    // up; a number past the integer range in a reference by the integer
    // copy that carries its key, or by the precision of the column's type.
    // No foreign key error counts: it says only that no such row is there.
    const std::string OwnChecks =
      Db.Scalar("SELECT pg_catalog.string_agg(c.conname, ' ') FROM pg_catalog.pg_constraint c "
                "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attname = '" + Name + "' "
                "WHERE c.conrelid = '" + Table + "'::regclass AND c.contype = 'c' AND a.attnum = ANY (c.conkey)")
        .value_or("");
    const bool Keyed = Db.Scalar("SELECT count(*) FROM pg_catalog.pg_attribute WHERE attrelid = '" + Table +
                                 "'::regclass AND attname = '" + Name + "_key' AND attgenerated = 's'")
                         .value_or("0") != "0";
    const auto HeldToBox = [&](const std::string& Why, bool Fraction) {
      size_t From = 0;
      while (From < OwnChecks.size()) {
        const size_t To = std::min(OwnChecks.find(' ', From), OwnChecks.size());
        if (Why.find('"' + OwnChecks.substr(From, To - From) + '"') != std::string::npos)
          return true;
        From = To + 1;
      }
      // A whole digit more: the precision of the column's type, or the
      // integer range of a reference's key.
      return Fraction ? Why.find("должен быть целым") != std::string::npos
                      : Why.find("numeric field overflow") != std::string::npos ||
                          (Keyed && Why.find("integer out of range") != std::string::npos);
    };
    for (const std::string& Value : {"0." + std::string(Box->Fraction, '0') + "1",
                                     "1" + std::string(Box->Whole, '0')}) {
      SCOPED_TRACE(Value);
      Db.Exec("BEGIN");
      try {
        Db.Exec("UPDATE " + Table + " SET " + Name + " = " + Value + " WHERE ctid = " + Row);
        ADD_FAILURE() << "taken (" << Box->Box << ")";
      } catch (const std::runtime_error& E) {
        EXPECT_TRUE(HeldToBox(E.what(), Value[0] == '0')) << E.what() << " (its checks: " << OwnChecks << ")";
      }
      Db.Exec("ROLLBACK");
      EXPECT_EQ(Db.Scalar("SELECT " + Name + "::text FROM " + Table + " WHERE ctid = " + Row).value_or(""), Before);
    }
  }
  EXPECT_GE(Numbers, 10);
}

}  // namespace
