// EveryWriteTest.cpp: every write a form makes, run twice through a relay
// that cuts the link: once after its statement ran and before anything was
// committed, once after its COMMIT went out. Cut before the commit, nothing
// is on the server and the clerk is told nothing was written; cut after it,
// the row is on the server once, the clerk is told the outcome is unknown
// ("Внимание"), the lists on screen are read again and the window the write
// was pressed in is gone, so the same press cannot write it twice (a list
// whose row was posted, reserved or issued stays, read again: the server
// takes such a row's move once).
//
// Which writes there are is not read from the sources. The data layer
// reports every write path it runs (SetWriteReporter): a dataset's own
// insert, update or delete, a command's statement, a statement run inside
// a transaction. Two lists are checked against the writes the cases below
// ran with both cuts, once every test of this program has run:
// - from the forms: every command a form or the data module declares, and
//   every dataset a control of a form can write through by itself (a grid
//   that edits, or deletes with Ctrl+Delete; a data-aware box), with the
//   verbs it can;
// - from the runs: every write the client's connection made in any test of
//   this program (the census), by its statement (numbers and quoted texts
//   aside) or by its dataset and verb.
// A write a new form, button, grid or key makes shows up there until it has
// its case here.
//
// Row counts: a write whose statement matched no row must not pass as done.
// The data layer keeps, for every INSERT, UPDATE, DELETE or MERGE a command
// runs without answering rows, whether the code that ran it read its count
// of rows (SetUnreadRowCountReporter); the census fails on every such write
// of the client, in any test of this program, whose count no one read. The
// writes enumerated are those the data layer runs, not a list of sources;
// the helpers that pass a count on to their callers are [[nodiscard]], so
// the count is read where the write's meaning is known.
#include "tests/app/CommitCutRelay.h"
#include "tests/app/DocumentsTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit10.h"
#include "app/Unit14.h"
#include "app/Unit2.h"
#include "app/Unit22.h"
#include "app/Unit26.h"
#include "app/Unit27.h"
#include "app/Unit28.h"
#include "app/Unit29.h"
#include "app/Unit3.h"
#include "app/Unit30.h"
#include "app/Unit31.h"
#include "app/Unit33.h"
#include "app/Unit34.h"
#include "app/Unit35.h"
#include "app/Unit4.h"
#include "app/Unit5.h"
#include "app/Unit58.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "app/Unit8.h"
#include "app/Unit9.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit37.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit39.h"
#include "app/documents/Unit40.h"
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit45.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit43.h"
#include "app/documents/Unit44.h"
#include "app/documents/Unit51.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "app/documents/Unit55.h"
#include "app/documents/Unit57.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit61.h"
#include "app/documents/Unit62.h"
#include "app/documents/Unit63.h"
#include "app/documents/Unit65.h"
#include "app/documents/Unit66.h"
#include "app/documents/Unit67.h"
#include "app/documents/Unit68.h"
#include "app/reports/Unit19.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/FormObjects.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TypInfo.h"

#include <QAbstractButton>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace apptest;

// ---------------------------------------------------------------------------
// The writes the data layer reports

// The server's functions that may write (volatile, no trigger's), by name.
std::set<std::string> WritingFunctions()
{
  std::set<std::string> Names;
  testsupport::OdbcSession Db;
  for (const testsupport::Row& R :
       Db.Rows("select p.proname from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
               "where n.nspname not in ('pg_catalog', 'information_schema') and n.nspname not like 'pg\\_%' "
               "and p.provolatile = 'v' and p.prorettype <> 'trigger'::regtype and p.proname not like 'pg\\_%'"))
    Names.insert(*R[0]);
  return Names;
}

// A statement as one write whatever it was run with: quoted texts and
// numbers (a day's column "d12" as well) stand as "?" and "N".
std::string StatementName(const QString& Sql)
{
  QString S = Sql;
  static const QRegularExpression Quoted(QStringLiteral("'(?:[^']|'')*'"));
  static const QRegularExpression Digits(QStringLiteral("[0-9]+"));
  S.replace(Quoted, QStringLiteral("?"));
  S.replace(Digits, QStringLiteral("N"));
  return S.simplified().toStdString();
}

// Whether a statement writes: INSERT, UPDATE, DELETE, TRUNCATE, MERGE, or a
// call of a server function that may write.
bool StatementWrites(const std::string& Name, const std::set<std::string>& Functions)
{
  static const QRegularExpression Verb(
    QStringLiteral(R"(\b(insert\s+into|update\s+[\w."]+(\s+(as\s+)?\w+)?\s+set|delete\s+from|truncate|merge\s+into)\b)"),
    QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression Call(QStringLiteral(R"(\b(\w+)\s*\()"));
  const QString Text = QString::fromStdString(Name);
  if (Verb.match(Text).hasMatch())
    return true;
  for (auto It = Call.globalMatch(Text); It.hasNext();)
    if (Functions.count(It.next().captured(1).toLower().toStdString()))
      return true;
  return false;
}

std::string ComponentPath(const TComponent* C)
{
  const TComponent* Owner = C ? C->Owner() : nullptr;
  return (Owner ? Std(Owner->Name()) : std::string("?")) + "." + (C ? Std(C->Name()) : std::string("?"));
}

const char* const Verbs[] = {"insert", "update", "delete"};

// A dataset's own write as "<form>.<dataset>: <verb>".
std::string DataSetWriteName(const TComponent* DataSet, int Verb)
{
  return ComponentPath(DataSet) + ": " + Verbs[Verb];
}

std::string CurrentTestName()
{
  const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  return Test ? std::string(Test->test_suite_name()) + "." + Test->name() : std::string("?");
}

// What the client's tests wrote and what the relay cases cut.
struct TWriteCensus {
  std::set<std::string> Functions;
  bool FunctionsRead = false;
  // Each write the client's connection made, with the first test that made it.
  std::map<std::string, std::string> Made;
  // The writes a relay case ran with both cuts, and the commands it ran.
  std::set<std::string> Cut;
  std::set<std::string> CommandsCut;
  // From the forms: the commands they declare and their datasets' writes.
  std::set<std::string> DeclaredCommands;
  std::map<std::string, std::string> DeclaredWrites;   // write -> the control
  // Each write whose count of rows the code that ran it did not read, with
  // the first test that ran it.
  std::map<std::string, std::string> Unread;
  // The cases that update one row, and those of them whose list was
  // checked column by column behind what it shows.
  std::set<std::string> Updates, UpdatesAsShown;
  // While a relay case's COMMIT run goes on: what it ran.
  std::set<std::string>* CaseWrites = nullptr;
  std::set<std::string>* CaseCommands = nullptr;

  // Each command's last write as it ran: the client's (by the test that
  // ran it) or a test's own (empty). Its count is told unread later, when
  // the command runs again or goes.
  std::map<const TComponent*, std::string> CommandRuns;

  void Told(const TWriteReport& W)
  {
    // Only the client's connection: a test's own connection is no form's.
    const bool Clients =
      W.Connection && dynamic_cast<TDataModule6*>(W.Connection->Owner()) && !TTestsOwnWrites::Active();
    if (W.Kind == wkCommand && dynamic_cast<const TADOCommand*>(W.By))
      CommandRuns[W.By] = Clients ? CurrentTestName() : std::string();
    if (!Clients)
      return;
    std::string Name;
    if (W.Kind == wkInsert || W.Kind == wkUpdate || W.Kind == wkDelete) {
      Name = DataSetWriteName(W.By, int(W.Kind));
    } else {
      if (!FunctionsRead) {
        Functions = WritingFunctions();
        FunctionsRead = true;
      }
      Name = StatementName(W.Sql);
      if (!StatementWrites(Name, Functions))
        return;
    }
    Made.emplace(Name, CurrentTestName());
    if (CaseWrites)
      CaseWrites->insert(Name);
    if (CaseCommands && W.Kind == wkCommand && dynamic_cast<TADOCommand*>(W.By))
      CaseCommands->insert(ComponentPath(W.By));
  }
  // Told when the command runs again or is freed: what it ran is the
  // statement as written; the command itself may be going.
  void CountUnread(const TWriteReport& W)
  {
    const auto Run = CommandRuns.find(W.By);
    if (Run == CommandRuns.end() || Run->second.empty())
      return;
    Unread.emplace(StatementName(W.Sql), Run->second);
  }
};

TWriteCensus& Census()
{
  static TWriteCensus C;
  return C;
}

// Every form of the program and the data module (those whose creation
// waits are created): the commands they declare and the datasets their
// controls write through by themselves.
void EnumerateFormWrites()
{
  TWriteCensus& C = Census();
  for (const String& Name : DeferredFormNames())
    CreateDeferredForm(Name);
  std::vector<TComponent*> Roots;
  for (Integer I = 0; I < Application->ComponentCount(); ++I)
    Roots.push_back(Application->Components(I));
  for (TComponent* Root : Roots) {
    for (Integer I = 0; I < Root->ComponentCount(); ++I) {
      TComponent* Part = Root->Components(I);
      if (dynamic_cast<TADOCommand*>(Part)) {
        C.DeclaredCommands.insert(ComponentPath(Part));
        continue;
      }
      if (!IsPublishedProp(Part, QStringLiteral("DataSource")))
        continue;
      auto* Source = dynamic_cast<TDataSource*>(GetObjectProp(Part, QStringLiteral("DataSource")));
      auto* Data = Source ? dynamic_cast<TCustomADODataSet*>(Source->DataSet()) : nullptr;
      if (!Data || Data->LockType() == ltReadOnly)
        continue;
      if (auto* Table = dynamic_cast<TADOTable*>(Data); Table && Table->ReadOnly())
        continue;
      if (IsPublishedProp(Part, QStringLiteral("ReadOnly")) && GetOrdProp(Part, QStringLiteral("ReadOnly")))
        continue;
      std::set<int> Can;
      const bool Grid = IsPublishedProp(Part, QStringLiteral("Columns")) && IsPublishedProp(Part, QStringLiteral("Options"));
      if (Grid) {
        const String Options = GetSetProp(Part, GetPropInfo(Part, QStringLiteral("Options")));
        const bool Edits = Options.contains(QStringLiteral("dgEditing"));
        if (IsPublishedProp(Part, QStringLiteral("AllowedOperations"))) {
          // The library's grid deletes with Ctrl+Delete whether it edits or not.
          const String Allowed = GetSetProp(Part, GetPropInfo(Part, QStringLiteral("AllowedOperations")));
          if (Allowed.contains(QStringLiteral("alopDeleteEh")))
            Can.insert(wkDelete);
          if (Edits && (Allowed.contains(QStringLiteral("alopInsertEh")) || Allowed.contains(QStringLiteral("alopAppendEh"))))
            Can.insert(wkInsert);
          if (Edits && Allowed.contains(QStringLiteral("alopUpdateEh")))
            Can.insert(wkUpdate);
        } else if (Edits) {
          Can = {wkInsert, wkUpdate, wkDelete};
        }
      } else if (IsPublishedProp(Part, QStringLiteral("DataField")) &&
                 !GetStrProp(Part, QStringLiteral("DataField")).isEmpty()) {
        auto* Control = dynamic_cast<TWinControl*>(Part);
        if (Control && Control->Enabled())
          Can.insert(wkUpdate);
      }
      for (int Verb : Can)
        C.DeclaredWrites.emplace(DataSetWriteName(Data, Verb), ComponentPath(Part));
    }
  }
}

// Once every test has run: each write of the two lists was cut by a case.
class TEveryWriteCheck : public ::testing::Environment {
public:
  void SetUp() override
  {
    SetWriteReporter([](const TWriteReport& W) { Census().Told(W); });
    SetUnreadRowCountReporter([](const TWriteReport& W) { Census().CountUnread(W); });
  }
  void TearDown() override
  {
    SetWriteReporter(nullptr);
    TellUnreadRowCounts();
    SetUnreadRowCountReporter(nullptr);
    std::string Unread;
    for (const auto& [Name, Test] : Census().Unread)
      Unread += "\n  " + Name + "   (written in " + Test + ")";
    if (!Unread.empty())
      ADD_FAILURE() << "writes of the client whose count of rows no one read (a write that matched no row "
                       "would pass as done):"
                    << Unread;
    const ::testing::UnitTest& Unit = *::testing::UnitTest::GetInstance();
    for (int I = 0; I < Unit.total_test_suite_count(); ++I) {
      const ::testing::TestSuite& Suite = *Unit.GetTestSuite(I);
      if (std::string(Suite.name()) != "EveryWrite")
        continue;
      if (Suite.test_to_run_count() != Suite.total_test_count()) {
        printf("[ census   ] not every EveryWrite case ran: the writes are not checked\n");
        return;
      }
    }
    const TWriteCensus& C = Census();
    if (C.DeclaredCommands.empty()) {
      printf("[ census   ] no EveryWrite case ran: the writes are not checked\n");
      return;
    }
    std::string Missing;
    for (const auto& [Name, Test] : C.Made)
      if (!C.Cut.count(Name))
        Missing += "\n  " + Name + "   (written in " + Test + ")";
    for (const auto& [Name, Control] : C.DeclaredWrites)
      if (!C.Cut.count(Name))
        Missing += "\n  " + Name + "   (through " + Control + ")";
    for (const std::string& Command : C.DeclaredCommands)
      if (!C.CommandsCut.count(Command))
        Missing += "\n  " + Command + "   (a command no case runs)";
    if (!Missing.empty())
      ADD_FAILURE() << "writes of the client no relay case cuts:" << Missing;
    // The updates of a row no list stands on in its case (a shift record
    // typed in its editor, a line moved through another table's list): the
    // change of the column they write is all another user's change tried.
    std::string Unchecked;
    for (const std::string& Name : C.Updates)
      if (!C.UpdatesAsShown.count(Name))
        Unchecked += "\n  " + Name;
    if (!Unchecked.empty())
      printf("[ census   ] updates checked only against the column they write:%s\n", Unchecked.c_str());
    printf("[ census   ] %zu writes of the client's tests, %zu writes and %zu commands the forms declare; "
           "%zu writes cut by the relay cases\n",
           C.Made.size(), C.DeclaredWrites.size(), C.DeclaredCommands.size(), C.Cut.size());
  }
};

[[maybe_unused]] ::testing::Environment* const EveryWriteCheck =
  ::testing::AddGlobalTestEnvironment(new TEveryWriteCheck);

// ---------------------------------------------------------------------------
// The relay cases

// One write as a clerk makes it: Open shows the modal window Window (the
// list's own handler, as its button does), Type fills it in once it is
// active, Press is the button pressed (or Act what the clerk does instead:
// a key in a grid). Count reads what the write changes: Before it ran,
// After it ran once. List, when given, is the list on screen under the
// window, which must show the server's rows afterwards, ListDelta rows more
// than before. A write a server function makes is cut after the statement
// whose text holds Marker. A write made in a list (a double click on a
// row, a button of the list) StaysOpen: the list itself is read again and
// shows what the server has, and a press again writes nothing twice (the
// server checks the row's state, as the postings do). Window may be none: a menu command of the
// main window, run by Act.
struct TFormWrite {
  const char* Name;
  const char* Source;   // the file whose write it runs, for the reader
  std::function<TCustomForm*()> Window;
  std::function<void()> Open;
  std::function<void()> Type;
  std::function<TButton*()> Press;
  const char* Count;
  const char* Before;
  const char* After;
  std::function<TDataSet*()> List = {};
  int ListDelta = 0;
  std::function<void()> Act = {};
  const char* Marker = nullptr;
  bool StaysOpen = false;
  // What the clerk is told of a link lost before the commit, when not the
  // program's usual words.
  const char* Lost = "введённые данные не записаны";
  // The other user's change of the case's row, when not one of a column
  // (a booking that leaves every total the list shows as it was), and the
  // owner's statements that put it back.
  const char* Change = nullptr;
  const char* ChangeBack = nullptr;
  // A delete with a condition of its own: the other user's move that keeps
  // the row but outside that condition (a line posted), and its undoing.
  const char* Outside = nullptr;
  const char* OutsideBack = nullptr;
  // The list the updated row was picked in, when not List.
  std::function<TDataSet*()> PickedIn = {};
};

// Sets the other user's moves of the case Name of Writes.
void OtherMoves(std::vector<TFormWrite>& Writes, const char* Name, const char* TheChange, const char* ChangeBack,
                const char* Outside, const char* OutsideBack)
{
  for (TFormWrite& W : Writes)
    if (std::string(W.Name) == Name) {
      W.Change = TheChange;
      W.ChangeBack = ChangeBack;
      W.Outside = Outside;
      W.OutsideBack = OutsideBack;
      return;
    }
  ADD_FAILURE() << "no case " << Name;
}

// A delete statement with no condition beyond the row's key.
bool PlainDelete(const std::string& Name)
{
  static const QRegularExpression Plain(QStringLiteral(R"(^delete\s+from\s+[\w."]+\s+where\s+id\s*=\s*(:id|\?|N)$)"),
                                        QRegularExpression::CaseInsensitiveOption);
  return Plain.match(QString::fromStdString(Name)).hasMatch();
}

// The row a list shown by ShowListAt stands on once it is active.
std::function<void()> PendingLocate;
// The list a case's window shows its rows in (the one it deletes from).
TDataSet* ShownList = nullptr;

// Opens Data afresh and shows List over it, to stand on the row of that id.
void ShowListAt(TCustomForm* List, TDataSet* Data, int Id)
{
  Data->Close();
  Data->Open();
  ShownList = Data;
  PendingLocate = [Data, Id] { EXPECT_TRUE(Data->Locate(QStringLiteral("id"), Id, {})) << "row " << Id; };
  List->ShowModal();
}

// Every dataset of the program's forms and data module.
std::vector<TDataSet*> EveryDataSet()
{
  std::vector<TDataSet*> All;
  for (Integer I = 0; I < Application->ComponentCount(); ++I) {
    TComponent* Root = Application->Components(I);
    for (Integer J = 0; J < Root->ComponentCount(); ++J)
      if (auto* Data = dynamic_cast<TDataSet*>(Root->Components(J)))
        All.push_back(Data);
  }
  return All;
}

class EveryWrite : public DocumentsTest {
protected:
  const char* Login() const override { return "master"; }
  void SetUp() override
  {
    DocumentsTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (5, 'Лишний', 'ООО Лишний')");
    // What another user changes a customer to (the number 7 or 8 past it)
    // is a customer too: a request names only one that exists.
    Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) "
            "select g, 'Другой ' || g, 'ООО Другой ' || g from generate_series(8, 13) g");
    Db.Exec("insert into adm_role.roles(id, s_name, s_caption, b_active) values (1, 'worker', 'Рабочий', true)");
    Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (6, 'Мастер', 21)");
    Db.Exec("update cmn_contractor.person set id_staffpos = 6, id_department = 21, id_role = 1 where id = 1");
    Db.Exec("insert into cmn_contractor.person(id, s_caption, b_employee, id_staffpos, id_department, id_role) "
            "values (9, 'Лишний Работник', true, 6, 21, 1)");
    Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values "
            "(30, 'Цех', 0, -1), (23, 'Склад ГП', 0, 0), (25, 'Лишний отдел', 0, 2)");
    Db.Exec("insert into hrms_staffpos.staffpos(id, s_caption, id_department) values (5, 'Лишняя должность', 0)");
    Db.Exec("insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (5, 'Лишний вид', 0)");
    Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_type, id_msm, massa, ral, ral_cons, "
            "cost_price) values (120, 'Лишняя позиция', 0, 1, 0, false, 0, 0)");
    Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (11, 'РЕЗКА'), (12, 'Лишняя')");
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, id_inventory_items, orderby) "
            "values (31, 11, 0, 1, 110, 1), (32, 11, 0, 1, 110, 2)");
    Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values "
            "(5, 'Лишний', 112, 101)");
    // A request line not taken up yet, and two finished ones to accept.
    AddLine(Db, 8, 1, 110, "3", 0);
    AddLine(Db, 9, 1, 110, "10", 0);
    AddLine(Db, 10, 1, 111, "4", 0);
    Db.Exec("update mnf_app.app_spec set state = 3, done = cnt, gds_price = 250 where id in (9, 10)");
    // Two finished lines accepted already: one to take back, one to post.
    AddLine(Db, 11, 1, 111, "2", 0);
    AddLine(Db, 12, 1, 110, "1", 0);
    Db.Exec("update mnf_app.app_spec set state = 3, done = cnt, gds_price = 100, accept_stock = 1, job_price = 5 "
            "where id in (11, 12)");
    // A receipt order with a line not posted, an empty one, and a
    // finished-goods order.
    Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values "
            "(1, '2025-05-01', '7', 1, 21), (2, '2025-05-02', '8', 1, 21), (3, '2025-05-03', '0', 30, 23)");
    Db.Exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values "
            "(70, 1, 101, 1, 6, 29)");
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, id_jur_person, d_in) values (50, 1, 1, '2025-03-01')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(60, 101, 10, 50, 12.5, 0), (61, 102, 2, 50, 40, 0)");
    // A bought purchase line to take into a receipt.
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, id_jur_person, d_in) values (51, 1, 1, '2025-03-02')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(62, 103, 3, 51, 8, 1)");
    // An operation of another route, without norms, and the norms of operation 31.
    Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, id_inventory_items, orderby) "
            "values (33, 11, 0, 2, 111, 1)");
    Db.Exec("insert into accounts_dep.norm(id, o_id, norma, price, prize) values (40, 31, 10, 1, 0), (41, 31, 20, 2, 0)");
    // New rows take ids above every seeded one.
    Db.Exec("select setval(c.oid, 1000) from pg_class c where c.relkind = 'S'");
  }
  void TearDown() override
  {
    Link.Restore();
    DocumentsTest::TearDown();
  }
  void ThroughRelay()
  {
    Link.Through(DataModule6->ADO_DB, Relay);
  }

  // A click as the user's: through the button's own widget, so that what it
  // throws reaches the application's handler as it does on screen.
  static void Click(TButton* Button)
  {
    auto* Widget = qobject_cast<QAbstractButton*>(Button->Widget());
    ASSERT_NE(Widget, nullptr);
    Widget->click();
  }
  // What another user does while the window is open; a failure of its
  // own fails the test and the window still closes.
  static void OtherUser(const std::function<void()>& Act)
  {
    try {
      Act();
    } catch (const std::exception& E) {
      ADD_FAILURE() << "the other user's statement failed: " << E.what();
    }
  }
  // Runs W once; answers whether its window closed itself.
  static bool RunOnce(const TFormWrite& W)
  {
    TCustomForm* Window = W.Window ? W.Window() : nullptr;
    // What the act throws reaches the application's handler, as from a
    // control's event on screen.
    auto Act = [&] {
      try {
        W.Act();
      } catch (...) {
        Application->HandleException(Window);
      }
    };
    if (!Window) {
      if (W.Open)
        W.Open();
      if (W.Type)
        W.Type();
      if (Meanwhile)
        OtherUser(std::exchange(Meanwhile, nullptr));
      Act();
      return true;
    }
    bool Ran = false, Closed = false;
    WhenActive(Window, [&] {
      Ran = true;
      if (PendingLocate)
        std::exchange(PendingLocate, nullptr)();
      if (W.Type)
        W.Type();
      if (Meanwhile)
        OtherUser(std::exchange(Meanwhile, nullptr));
      if (W.Act)
        Act();
      else
        Click(W.Press());
      Closed = Window->ModalResult() != mrNone;
      if (!Closed)
        Window->Close();
    });
    W.Open();
    EXPECT_TRUE(Ran) << "the window was not shown";
    return Closed;
  }
  // The boxes that tell an outcome (questions answered on the way are not).
  std::vector<TMessageBoxRequest> Told() const
  {
    std::vector<TMessageBoxRequest> Result;
    for (const TMessageBoxRequest& Box : Boxes)
      if ((Box.Flags & MB_YESNO) != MB_YESNO && (Box.Flags & MB_OKCANCEL) != MB_OKCANCEL)
        Result.push_back(Box);
    return Result;
  }

  std::string AllBoxes() const
  {
    std::string All;
    for (const TMessageBoxRequest& Box : Boxes)
      All += Std(Box.Caption) + ": " + Std(Box.Text) + "\n";
    return All;
  }
  // The questions whose text holds Word.
  int Asked(const char* Word) const
  {
    int N = 0;
    for (const TMessageBoxRequest& B : Boxes)
      if ((B.Flags & MB_YESNO) == MB_YESNO && Std(B.Text).find(Word) != std::string::npos)
        ++N;
    return N;
  }
  // "Нет" to writing over another user's change, "Да" to every other question.
  void KeepOthersChanges()
  {
    Answer = [](const TMessageBoxRequest& R) {
      return Std(R.Text).find("изменил") != std::string::npos ? IDNO : IDYES;
    };
  }
  // The one row a case updates or deletes, when its check reads that row
  // by its id: the table, the id, and the column it writes (none: deleted),
  // the first one read when it reads several ("done::float8, state").
  struct TCaseRow {
    std::string Table, Id, Column;
  };
  static std::optional<TCaseRow> RowOf(const TFormWrite& W)
  {
    static const QRegularExpression Read(
      QStringLiteral(R"(^select\s+(count\(\*\)|(\w+)(?:::\w+)?(?:\s*,\s*\w+(?:::\w+)?)*)\s+from\s+([\w.]+)\s+)"
                     R"(where\s+id\s*=\s*(\d+)$)"),
      QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch M = Read.match(QString::fromUtf8(W.Count));
    if (!M.hasMatch() || std::string(W.Before) == W.After)
      return std::nullopt;
    TCaseRow Row{Std(M.captured(3)), Std(M.captured(4)), Std(M.captured(2))};
    if (M.captured(1) == QStringLiteral("count(*)")) {
      if (std::string(W.Before) != "1;" || std::string(W.After) != "0;")
        return std::nullopt;
      Row.Column.clear();
    }
    return Row;
  }
  // A foreign key's first column k is column a's: a itself, or the integer
  // copy the server computes from it.
  static constexpr const char* KeyOfColumn =
    "(k.attnum = a.attnum or k.attgenerated = 's' and exists (select 1 from pg_attrdef d join pg_depend g "
    "on g.classid = 'pg_attrdef'::regclass and g.objid = d.oid where d.adrelid = k.attrelid and d.adnum = k.attnum "
    "and g.refobjsubid = a.attnum))";
  // Another user's value for a column: unlike the one it holds and the one
  // the case types.
  static std::string OtherValue(testsupport::OdbcSession& Db, const TFormWrite& W, const TCaseRow& Row,
                                const std::string& Type)
  {
    const std::string& Column = Row.Column;
    // A reference: another row of the table it names.
    const std::vector<testsupport::Row> Fk =
      Db.Rows("select c.confrelid::regclass::text, p.attname::text from pg_constraint c "
              "join pg_attribute k on k.attrelid = c.conrelid and k.attnum = c.conkey[1] "
              "join pg_attribute p on p.attrelid = c.confrelid and p.attnum = c.confkey[1] "
              "join pg_attribute a on a.attrelid = c.conrelid and a.attname = '" + Column + "' "
              "where c.contype = 'f' and c.conrelid = '" + Row.Table + "'::regclass and " + KeyOfColumn);
    if (!Fk.empty()) {
      const std::string After = FirstValue(W.After);
      return "(select min(o." + *Fk[0][1] + ") from " + *Fk[0][0] + " o where o." + *Fk[0][1] + " is distinct from " +
             Row.Table + "." + Column + " and o." + *Fk[0][1] + "::text <> '" + After + "')";
    }
    if (Type == "boolean")
      return "not " + Column;
    if (Type == "date")
      return Column + " + 3";
    if (Type.starts_with("timestamp"))
      return Column + " + interval '3 days'";
    if (Type == "text" || Type.starts_with("character"))
      return "'Изменено другим'";
    // A number: not the one the case types either.
    const std::string Typed = FirstValue(W.After);
    return "case when (" + Column + " + 7)::text::float8::text = '" + Typed + "' then " + Column + " + 8 else " +
           Column + " + 7 end";
  }
  // The first of the values a case's count reads ("0,2;" -> "0").
  static std::string FirstValue(const std::string& Read) { return Read.substr(0, Read.find_first_of(",;")); }
  // The lists open in the data module and the case's window read again,
  // as the row put back stands on the server.
  static void ReadListsAgain(const TFormWrite& W)
  {
    std::vector<TComponent*> Owners = {DataModule6};
    if (TCustomForm* Window = W.Window ? W.Window() : nullptr)
      Owners.push_back(Window);
    // The window of the list the row was picked in, too.
    for (const auto& List : {W.List, W.PickedIn})
      if (TDataSet* Data = List ? List() : nullptr; Data && Data->Owner())
        Owners.push_back(Data->Owner());
    for (TComponent* Owner : Owners)
      for (Integer I = 0; I < Owner->ComponentCount(); ++I)
        if (auto* Data = dynamic_cast<TDataSet*>(Owner->Components(I)); Data && Data->Active()) {
          Data->Close();
          Data->Open();
        }
  }
  // Every table of the database kept aside, to put back what a delete
  // takes with it (cascades and triggers alike).
  static std::vector<std::string> KeepTables(testsupport::OdbcSession& Db)
  {
    std::vector<std::string> Tables;
    for (const testsupport::Row& T :
         Db.Rows("select c.oid::regclass::text from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                 "where c.relkind = 'r' and n.nspname not in ('pg_catalog', 'information_schema') "
                 "and n.nspname not like 'pg\\_%' order by 1")) {
      const std::string Kept = "kept_" + std::to_string(Tables.size());
      Db.Exec("drop table if exists " + Kept);
      Db.Exec("create temp table " + Kept + " as select * from " + *T[0]);
      Tables.push_back(*T[0]);
    }
    return Tables;
  }
  // Puts back the rows a delete took, parents before their children.
  // Unguarded: with the tables' own triggers off, as the rows were taken.
  static void PutBack(testsupport::OdbcSession& Db, const std::vector<std::string>& Tables, bool Unguarded = false)
  {
    std::set<std::size_t> Left;
    for (std::size_t I = 0; I < Tables.size(); ++I)
      Left.insert(I);
    for (int Pass = 0; Pass < 6 && !Left.empty(); ++Pass)
      for (auto It = Left.begin(); It != Left.end();) {
        const std::string& Table = Tables[*It];
        const std::string Columns =
          Db.Scalar("select string_agg(quote_ident(attname), ', ' order by attnum) from pg_attribute where attrelid = '" +
                    Table + "'::regclass and attnum > 0 and not attisdropped and attgenerated = ''")
            .value_or("*");
        const std::string Insert = "insert into " + Table + " (" + Columns + ") overriding system value select " +
                                   Columns + " from kept_" + std::to_string(*It) + " except select " + Columns +
                                   " from " + Table + " on conflict do nothing";
        try {
          Db.Exec(Unguarded ? "do $$ begin alter table " + Table + " disable trigger user; " + Insert + "; alter table " +
                                Table + " enable trigger user; end $$"
                            : Insert);
          It = Left.erase(It);
        } catch (const std::exception&) {
          ++It;   // a parent not back yet
        }
      }
    for (std::size_t I : Left)
      ADD_FAILURE() << "rows of " << Tables[I] << " not put back";
  }
  // The case's row changed, then deleted, by another user between the
  // read and the write: the user is told in Russian, nothing of the
  // typed values is written, a dialog keeps them. The row is put back
  // after each.
  void CheckAsRead(const TFormWrite& W)
  {
    const std::optional<TCaseRow> Row = RowOf(W);
    if (!Row)
      return;
    SCOPED_TRACE("another user between the read and the write");
    testsupport::OdbcSession Db;
    const std::string Where = " where id = " + Row->Id;
    TTestsOwnWrites Own;
    const auto Restore = Answer;
    // Told once, in Russian: the question whether to write over the change,
    // or a refusal box.
    // Why, when given: what a refusal must say (another user's move, not
    // some other failure of the write that leaves the row as well).
    auto ToldOnce = [this](const char* Word, const char* Why = nullptr) {
      const std::vector<TMessageBoxRequest> Shown = Told();
      EXPECT_EQ(Asked(Word) + Shown.size(), 1u) << AllBoxes();
      for (const TMessageBoxRequest& B : Shown)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[^A-Za-z]*[А-Яа-яЁё]")).match(B.Text).hasMatch() &&
                    Std(B.Text).find("Нет связи") == std::string::npos &&
                    (!Why || Std(B.Text).find(Why) != std::string::npos))
          << Std(B.Text);
    };
    if (!Row->Column.empty()) {
      // A domain's base type ("t_boolean": boolean).
      const std::string Type =
        Db.Scalar("select format_type(coalesce(nullif(t.typbasetype, 0), t.oid), null) from " + Row->Table +
                  " r join pg_type t on t.oid = pg_typeof(r." + Row->Column + ")" + " where r.id = " + Row->Id)
          .value_or("");
      const std::string Set = "update " + Row->Table + " set " + Row->Column + " = ";
      Db.Exec("create temp table if not exists was_read(v text)");
      Db.Exec("truncate was_read");
      Db.Exec("insert into was_read select " + Row->Column + "::text from " + Row->Table + Where);
      Boxes.clear();
      KeepOthersChanges();
      Meanwhile = [&] { Db.Exec(W.Change ? std::string(W.Change) : Set + OtherValue(Db, W, *Row, Type) + Where); };
      const bool Closed = RunOnce(W);
      const std::string Now = Query(W.Count);
      if (W.Change) {
        EXPECT_EQ(Now, W.Before) << "the other user's change was to leave what the case reads as it was";
      } else {
        EXPECT_NE(Now, W.Before) << "the other user's change was not made";
      }
      // A flag has two values: the other user may have set the one the
      // write sets. A dialog still asks (it compares what it showed); a
      // list's move onto that state (a line posted meanwhile) is done.
      const bool SetAsWritten = Type == "boolean" && FirstValue(Now) == FirstValue(W.After);
      if (!SetAsWritten) {
        EXPECT_NE(Now, W.After) << "written over another user's change";
      }
      if (SetAsWritten && W.StaysOpen)
        printf("[ as read  ] %s: the other user made the same move\n", W.Name);
      else
        // A change that leaves what the case reads as it was is seen only
        // by the write's own comparison: a refusal for another reason (a
        // server check the change trips) would hide a write over it.
        ToldOnce("изменил", W.Change ? "другой пользователь" : nullptr);
      if (W.Window && !W.StaysOpen) {
        EXPECT_FALSE(Closed) << "the dialog with the typed values is gone";
      }
      Db.Exec(W.ChangeBack ? std::string(W.ChangeBack) : Set + "(select v from was_read)::" + Type + Where);
      ReadListsAgain(W);
      // The list the row was picked in: everything behind what it shows.
      ShownList = W.PickedIn ? W.PickedIn() : W.List ? W.List() : nullptr;
      if (ShownList) {
        CheckBehindTheList(W, *Row, Db);
        Census().UpdatesAsShown.insert(W.Name);
      }
      Census().Updates.insert(W.Name);
      Answer = Restore;
    } else {
      CheckDeleteAsRead(W, *Row, Db);
      Answer = Restore;
    }
    // A row the server keeps from being deleted (rows name it, a trigger
    // guards it) is taken by the owner, with the rows that name it and the
    // tables' own triggers off: the row is gone all the same.
    bool Unguarded = false;
    try {
      Db.Exec("do $$ begin delete from " + Row->Table + Where + "; raise exception '%', 'could be ' || 'deleted'; end $$");
    } catch (const std::exception& E) {
      Unguarded = std::string(E.what()).find("could be deleted") == std::string::npos;
    }
    if (Unguarded) {
      printf("[ as read  ] %s: the row is taken by the owner with what names it\n", W.Name);
      Db.Exec(R"(create or replace function pg_temp.take_row(t regclass, cond text, depth int) returns void
                 language plpgsql as $f$
                 declare r record;
                 begin
                   perform set_config('lock_timeout', '10s', true);
                   if depth < 8 then
                     for r in select c.conrelid::regclass as child, a.attname as col, p.attname as pcol
                                from pg_constraint c
                                join pg_attribute a on a.attrelid = c.conrelid and a.attnum = c.conkey[1]
                                join pg_attribute p on p.attrelid = c.confrelid and p.attnum = c.confkey[1]
                               where c.contype = 'f' and c.confrelid = t and cardinality(c.conkey) = 1 loop
                       perform pg_temp.take_row(r.child, format('%I in (select %I from %s where %s)', r.col, r.pcol,
                                                                t, cond), depth + 1);
                     end loop;
                   end if;
                   execute format('alter table %s disable trigger user', t);
                   execute format('delete from %s where %s', t, cond);
                   execute format('alter table %s enable trigger user', t);
                 end $f$)");
    }
    const std::vector<std::string> Kept = KeepTables(Db);
    Boxes.clear();
    Answer = Restore;
    Meanwhile = [&] {
      Db.Exec(Unguarded ? "select pg_temp.take_row('" + Row->Table + "'::regclass, 'id = " + Row->Id + "', 0)"
                        : "delete from " + Row->Table + Where);
    };
    const bool Closed = RunOnce(W);
    EXPECT_EQ(Db.Scalar("select count(*) from " + Row->Table + Where).value_or(""), "0") << "written onto a deleted row";
    ToldOnce("удалил");
    for (const TMessageBoxRequest& B : Told())
      EXPECT_NE(Std(B.Text).find("удалил"), std::string::npos) << Std(B.Text);
    if (W.Window && !W.StaysOpen && !Row->Column.empty()) {
      EXPECT_FALSE(Closed) << "the dialog with the typed values is gone";
    }
    PutBack(Db, Kept, Unguarded);
    ReadListsAgain(W);
    Boxes.clear();
  }
  // One change another user makes behind what a list shows: Column of the
  // row of Table that Where finds, set to Other (its type: Type).
  struct TBehind {
    std::string What, Table, Column, Where, Type, Other;
  };
  // A column's type, a domain's base type for a domain.
  static std::string ColumnType(testsupport::OdbcSession& Db, const std::string& Table, const std::string& Column)
  {
    return Db.Scalar("select format_type(coalesce(nullif(t.typbasetype, 0), t.oid), null) from pg_attribute a "
                     "join pg_type t on t.oid = a.atttypid where a.attrelid = '" + Table + "'::regclass and "
                     "a.attname = '" + Column + "'")
      .value_or("");
  }
  // The column a generated column is computed from, when it is one; the
  // column itself otherwise.
  static std::string Written(testsupport::OdbcSession& Db, const std::string& Table, const std::string& Column)
  {
    const std::vector<testsupport::Row> From =
      Db.Rows("select s.attname::text from pg_attribute k join pg_attrdef d on d.adrelid = k.attrelid and "
              "d.adnum = k.attnum join pg_depend g on g.classid = 'pg_attrdef'::regclass and g.objid = d.oid and "
              "g.refobjsubid > 0 join pg_attribute s on s.attrelid = k.attrelid and s.attnum = g.refobjsubid "
              "where k.attrelid = '" + Table + "'::regclass and k.attname = '" + Column + "' and k.attgenerated = 's'");
    return From.size() == 1 ? *From[0][0] : Column;
  }
  // A condition that holds where Column holds the value Field shows.
  static std::string Holds(const std::string& Column, TField* Field)
  {
    const Variant Value = Field->Value();
    if (VarIsNull(Value) || VarIsEmpty(Value))
      return Column + " is null";
    String Text = VarToStr(Value);
    if (Field->DataType() == ftDate || Field->DataType() == ftDateTime)
      Text = FormatDateTime(QStringLiteral("yyyy-mm-dd"), Field->AsDateTime());
    else if (VarIsNumeric(Value) || VarIsFMTBcd(Value))
      Text.replace(u',', u'.');
    return Column + "::text = '" + Std(Text.replace(u'\'', QStringLiteral("''"))) + "'";
  }
  // A column of a view stands for the table's column the view reads it
  // from, as the view's own statement describes its columns; false: the
  // view computes it.
  static bool ThroughView(testsupport::OdbcSession& Db, std::string& Table, std::string& Column)
  {
    if (Db.Scalar("select relkind::text from pg_class where oid = '" + Table + "'::regclass") !=
        std::optional<std::string>("v"))
      return true;
    String Statement = Utf8(Db.Scalar("select pg_get_viewdef('" + Table + "'::regclass)").value_or("")).trimmed();
    while (Statement.endsWith(u';'))
      Statement.chop(1);
    const TTestsOwnWrites Own;
    TADOQuery View(nullptr);
    View.SetConnection(DataModule6->ADO_DB);
    View.SQL()->SetText(QStringLiteral("select * from (%1\n) v where false").arg(Statement));
    View.Open();
    const odbc::TRowStore& Store = *View.RowStore();
    for (int C = 0; C < Store.ColumnCount(); ++C) {
      const odbc::TColumn& Col = Store.Column(C);
      if (Col.Name.compare(Utf8(Column), Qt::CaseInsensitive) != 0)
        continue;
      if (Col.BaseTable.isEmpty())
        return false;
      Table = Std(Col.BaseSchema.isEmpty() ? Col.BaseTable : Col.BaseSchema + u'.' + Col.BaseTable);
      Column = Std(Col.BaseColumn.isEmpty() ? Col.Name : Col.BaseColumn);
      return true;
    }
    return false;
  }
  // What stands behind each column the case's list reads, from the
  // columns' tables as the server describes them: a column of the row
  // itself; for a column of another table (or one renamed: another row of
  // the same table) the row's reference to that table's row, and that
  // row's column. Columns the server computes have nothing of their own
  // behind them. Unreached names the columns of another table that no
  // reference of the row leads to.
  static std::vector<TBehind> BehindTheList(testsupport::OdbcSession& Db, const TFormWrite& W, const TCaseRow& Row,
                                            std::string& Unreached)
  {
    std::vector<TBehind> Behind;
    auto* List = dynamic_cast<TCustomADODataSet*>(ShownList);
    if (!List || !List->Active() || !List->RowStore()) {
      ADD_FAILURE() << "no list shown";
      return Behind;
    }
    const std::string ById = "id = " + Row.Id;
    std::set<std::string> Seen;
    auto Add = [&](std::string What, std::string Table, std::string Column, std::string Where) {
      Column = Written(Db, Table, Column);
      TBehind B{std::move(What), std::move(Table), std::move(Column), std::move(Where), {}, {}};
      if (!Seen.insert(B.Table + "." + B.Column + " " + B.Where).second)
        return;
      B.Type = ColumnType(Db, B.Table, B.Column);
      // A value where there was none too.
      const std::string& T = B.Type;
      const std::string None = T == "boolean"                                   ? "true"
                               : T == "date"                                    ? "date '2001-02-03'"
                               : T.starts_with("timestamp")                     ? "timestamp '2001-02-03 04:05:06'"
                               : T == "text" || T.starts_with("character")      ? "'Изменено другим'"
                               : T == "integer" || T == "smallint" || T == "bigint" || T.starts_with("numeric") ||
                                   T == "double precision" || T == "real"       ? "7"
                                                                                : "null";
      B.Other = "coalesce(" + OtherValue(Db, W, TCaseRow{B.Table, "", B.Column}, B.Type) + ", " + None + ")";
      Behind.push_back(std::move(B));
    };
    const odbc::TRowStore& Store = *List->RowStore();
    for (int C = 0; C < Store.ColumnCount(); ++C) {
      const odbc::TColumn& Col = Store.Column(C);
      if (Col.BaseTable.isEmpty())
        continue;
      std::string Table = Std(Col.BaseSchema.isEmpty() ? Col.BaseTable : Col.BaseSchema + u'.' + Col.BaseTable);
      std::string Column = Std(Col.BaseColumn.isEmpty() ? Col.Name : Col.BaseColumn);
      const std::string Shown = Std(Col.Name);
      if (!ThroughView(Db, Table, Column))
        continue;   // computed by the view
      const bool Own = Db.Scalar("select ('" + Table + "'::regclass = '" + Row.Table + "'::regclass)::text") ==
                       std::optional<std::string>("true");
      if (Own && QString::fromStdString(Column).compare(Col.Name, Qt::CaseInsensitive) == 0) {
        if (Column != "id")
          Add(Shown, Row.Table, Column, ById);
        continue;
      }
      // The row's references to that table (a generated copy of a key
      // counts as the column it is made from).
      std::vector<testsupport::Row> Refs = Db.Rows(
        "select a.attname::text, p.attname::text from pg_constraint c "
        "join pg_attribute k on k.attrelid = c.conrelid and k.attnum = c.conkey[1] "
        "join pg_attribute p on p.attrelid = c.confrelid and p.attnum = c.confkey[1] "
        "join pg_attribute a on a.attrelid = c.conrelid and a.attnum > 0 and not a.attisdropped "
        "and a.attgenerated = '' where c.contype = 'f' and cardinality(c.conkey) = 1 and c.conrelid = '" +
        Row.Table + "'::regclass and c.confrelid = '" + Table + "'::regclass and " + KeyOfColumn);
      // Several: the one whose row holds what the list shows.
      if (Refs.size() > 1) {
        const Variant Value = List->FieldByName(Col.Name)->Value();
        std::vector<testsupport::Row> Holding;
        for (const testsupport::Row& R : Refs)
          if (Db.Scalar("select count(*) from " + Table + " where " + *R[1] + " = (select " + *R[0] + " from " +
                        Row.Table + " where " + ById + ") and " + Column + "::text = '" +
                        Std(VarToStr(Value).replace(u'\'', QStringLiteral("''"))) + "'") == std::optional<std::string>("1"))
            Holding.push_back(R);
        // None holds a value the list shows: it reads it further away
        // (through another row), as for no reference at all.
        if (!Holding.empty() || !List->FieldByName(Col.Name)->IsNull())
          Refs = Holding;
      }
      if (Refs.empty()) {
        // No reference of the row leads there (a row naming ours, a row
        // two steps away): every row of that table holding what the list
        // shows, one of which the list shows it from.
        const std::vector<testsupport::Row> Ids = Column == "id" ? std::vector<testsupport::Row>()
                                                                  : Db.Rows("select id::text from " + Table + " where " +
                                                                            Holds(Column, List->FieldByName(Col.Name)) +
                                                                            " order by id");
        if (Ids.empty() && List->FieldByName(Col.Name)->IsNull()) {
          printf("[ as shown ] %s: %s: no row behind it (an outer join's empty side)\n", W.Name, Shown.c_str());
          continue;
        }
        if (Ids.empty()) {
          Unreached += "\n  " + Shown + " (" + Table + "." + Column + ")";
          continue;
        }
        std::string In;
        for (const testsupport::Row& I : Ids)
          In += (In.empty() ? "" : ", ") + *I[0];
        Add(Shown + ": " + Table + "." + Column + " of every row holding it", Table, Column, "id in (" + In + ")");
        continue;
      }
      for (const testsupport::Row& R : Refs) {
        Add(Shown + ": the reference " + *R[0], Row.Table, *R[0], ById);
        if (Column != *R[1])
          Add(Shown + ": " + Table + "." + Column, Table, Column,
              *R[1] + " = (select " + *R[0] + " from " + Row.Table + " where " + ById + ")");
      }
    }
    // Each change as another user can make it: tried and undone first, with
    // a value another row holds where the server checks the column against
    // other rows (a reference its triggers check). What the server lets no
    // one change is left out, and said.
    std::vector<TBehind> Can;
    for (TBehind& B : Behind) {
      const std::string Where = " where " + B.Where;
      bool Kept = false;
      for (const std::string& Value :
           {B.Other, "(select min(o." + B.Column + ") from " + B.Table + " o where o." + B.Column +
                       " is distinct from " + B.Table + "." + B.Column + ")"}) {
        bool Changes = false;
        Db.Exec("begin");
        try {
          // The references checked as the transaction ends, checked now.
          Db.Exec("set constraints all immediate");
          const std::optional<std::string> Was = Db.Scalar("select " + B.Column + "::text from " + B.Table + Where);
          Db.Exec("update " + B.Table + " set " + B.Column + " = " + Value + Where);
          Changes = Db.Scalar("select " + B.Column + "::text from " + B.Table + Where) != Was;
        } catch (const std::exception&) {
        }
        Db.Exec("rollback");
        if (Changes) {
          B.Other = Value;
          Can.push_back(B);
          Kept = true;
          break;
        }
      }
      if (!Kept)
        printf("[ as shown ] %s: %s: the server lets no one change it\n", W.Name, B.What.c_str());
    }
    return Can;
  }
  // A delete case, the row changed by another user meanwhile: asked once,
  // "Нет" keeps the row with his change. A delete with a condition of its
  // own, the row moved outside it meanwhile: "Да" to every question, and
  // the row stays, told once why in Russian.
  void CheckDeleteAsRead(const TFormWrite& W, const TCaseRow& Row, testsupport::OdbcSession& Db)
  {
    const std::string Where = " where id = " + Row.Id;
    const std::string Count = "select count(*) from " + Row.Table + Where;
    if (W.Change) {
      SCOPED_TRACE("changed, then deleted");
      Boxes.clear();
      KeepOthersChanges();
      Meanwhile = [&] { Db.Exec(W.Change); };
      RunOnce(W);
      EXPECT_EQ(Query(Count.c_str()), "1;") << "deleted with another user's change";
      EXPECT_EQ(Asked("изменил"), 1) << AllBoxes();
      EXPECT_TRUE(Told().empty()) << AllBoxes();
      Db.Exec(W.ChangeBack);
      ReadListsAgain(W);
    }
    CheckBehindTheList(W, Row, Db);
    if (W.Outside) {
      SCOPED_TRACE("moved outside the delete's condition");
      Boxes.clear();
      Answer = [](const TMessageBoxRequest&) { return IDYES; };
      Meanwhile = [&] { Db.Exec(W.Outside); };
      RunOnce(W);
      EXPECT_EQ(Query(Count.c_str()), "1;") << "deleted a row outside the delete's own condition";
      const std::vector<TMessageBoxRequest> Shown = Told();
      ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
      EXPECT_EQ(Std(Shown[0].Caption), "Ошибка");
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[А-ЯЁ][^A-Za-z]*$")).match(Shown[0].Text).hasMatch())
        << Std(Shown[0].Text);
      Db.Exec(W.OutsideBack);
      ReadListsAgain(W);
    }
  }
  // Everything behind what the case's list shows of its row, changed by
  // another user in turn (read from the list itself once it stands on the
  // row), then the delete or the update made: asked once, "Нет" writes
  // nothing over his change and keeps the row; a dialog stays with what
  // was typed.
  void CheckBehindTheList(const TFormWrite& W, const TCaseRow& Row, testsupport::OdbcSession& Db)
  {
    const bool Deleting = Row.Column.empty();
    const std::string Count = Deleting ? "select count(*) from " + Row.Table + " where id = " + Row.Id : W.Count;
    std::vector<TBehind> Behind;
    std::string Unreached;
    bool Read = false;
    std::size_t Made = 0;
    for (std::size_t K = 0; !Read || K < Behind.size(); ++K) {
      Boxes.clear();
      std::string What = "?", AfterChange;
      bool Changed = false;
      Meanwhile = [&] {
        // Nothing changed, nothing to ask: the row is kept for the next change.
        Answer = [](const TMessageBoxRequest&) { return IDNO; };
        if (!Read) {
          Behind = BehindTheList(Db, W, Row, Unreached);
          Read = true;
        }
        if (K >= Behind.size())
          return;
        const TBehind& B = Behind[K];
        What = B.What;
        // Each row's value kept by its id: a change may reach several rows.
        Db.Exec("create temp table if not exists was_read_rows(id bigint, v text)");
        Db.Exec("truncate was_read_rows");
        Db.Exec("insert into was_read_rows select id, " + B.Column + "::text from " + B.Table + " where " + B.Where);
        Db.Exec("update " + B.Table + " set " + B.Column + " = " + B.Other + " where " + B.Where);
        Changed = Db.Scalar("select exists (select 1 from " + B.Table + " t join was_read_rows w on w.id = t.id where t." +
                            B.Column + "::text is distinct from w.v)::text") == std::optional<std::string>("true");
        AfterChange = Query(Count);
        if (Changed)
          KeepOthersChanges();
      };
      const bool Closed = RunOnce(W);
      if (K >= Behind.size())
        break;
      SCOPED_TRACE(std::string(Deleting ? "changed, then deleted: " : "changed, then written: ") + What);
      EXPECT_EQ(Query(Count), AfterChange) << (Deleting ? "deleted" : "written") << " over another user's change of "
                                          << What;
      ++Made;
      EXPECT_TRUE(Changed) << "the other user's change was not made";
      if (Deleting) {
        EXPECT_EQ(Asked("изменил"), 1) << AllBoxes();
        EXPECT_TRUE(Told().empty()) << AllBoxes();
      } else {
        // Asked, or refused saying why: a move of the list's own (a line
        // taken further) is made only from the row as it was shown. The
        // other user may have made that very move (the flag the list's
        // action sets, set): it is told in the action's own words.
        const TBehind& B = Behind[K];
        const bool SameMove = W.StaysOpen && B.Type == "boolean" && B.Table == Row.Table && B.Column == Row.Column &&
                              FirstValue(AfterChange) == FirstValue(W.After);
        const std::vector<TMessageBoxRequest> Shown = Told();
        EXPECT_EQ(Asked("изменил") + Shown.size(), 1u) << AllBoxes();
        for (const TMessageBoxRequest& Box : Shown) {
          if (Std(Box.Text).find("изменил") != std::string::npos)
            continue;
          EXPECT_TRUE(SameMove) << Std(Box.Text);
          printf("[ as shown ] %s: %s: the other user made the same move\n", W.Name, What.c_str());
        }
      }
      if (!Deleting && W.Window && !W.StaysOpen) {
        EXPECT_FALSE(Closed) << "the dialog with the typed values is gone";
      }
      const TBehind& B = Behind[K];
      Db.Exec("update " + B.Table + " t set " + B.Column + " = w.v::" + B.Type + " from was_read_rows w where w.id = t.id");
      ReadListsAgain(W);
    }
    EXPECT_GT(Made, 0u) << "nothing behind what the list shows was changed";
    EXPECT_TRUE(Unreached.empty()) << "columns the list shows that no change reaches:" << Unreached;
    printf("[ as shown ] %s: %zu changes behind what the list shows\n", W.Name, Made);
  }
  void Check(const TFormWrite& W)
  {
    SCOPED_TRACE(std::string(W.Name) + " (" + (W.Source ? W.Source : "") + ")");
    EXPECT_EQ(Query(W.Count), W.Before);
    CheckAsRead(W);
    ASSERT_EQ(Query(W.Count), W.Before) << "the row was not put back";

    // The link lost after the statement ran: the server never committed.
    Boxes.clear();
    if (W.Marker)
      Relay.CutAfterStatement(W.Marker);
    else
      Relay.CutAfterNextWrite();
    RunOnce(W);
    const bool CutBefore = Relay.Cut();
    EXPECT_TRUE(CutBefore) << "the write never ran";
    EXPECT_EQ(Query(W.Count), W.Before) << "written while told it was not";
    std::vector<TMessageBoxRequest> Shown = Told();
    ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
    EXPECT_EQ(Std(Shown[0].Caption), "Ошибка");
    EXPECT_NE(Std(Shown[0].Text).find(W.Lost), std::string::npos) << Std(Shown[0].Text);

    // Pressed again, it is written once; this time the link is lost with
    // the COMMIT on its way.
    TDataSet* List = W.List ? W.List() : nullptr;
    const Integer Rows = List && List->Active() ? List->RecordCount() : 0;
    Boxes.clear();
    Relay.CutAtNextCommit();
    std::set<std::string> Writes, Commands;
    Census().CaseWrites = &Writes;
    Census().CaseCommands = &Commands;
    // A delete's list as the box finds it: still showing the row, or read
    // again without it.
    const std::optional<TCaseRow> Deleted = RowOf(W);
    std::optional<bool> RowShownAtBox;
    const auto Answered = Answer;
    if (Deleted && Deleted->Column.empty() && ShownList)
      Answer = [&](const TMessageBoxRequest& R) {
        if ((R.Flags & MB_YESNO) != MB_YESNO && ShownList->Active())
          RowShownAtBox = !VarIsNull(ShownList->Lookup(QStringLiteral("id"), std::stoi(Deleted->Id), QStringLiteral("id")));
        return Answered(R);
      };
    // Lists read again once the link was lost, and how many of them were
    // by the time the outcome was told.
    int OpenedAfterCut = 0;
    std::optional<int> OpenedAtBox;
    for (TDataSet* Data : EveryDataSet())
      Data->Watch(&OpenedAfterCut, [&](TDataSet*, TDataSet::TWatchedEvent E) {
        if (E == TDataSet::wdAfterOpen && Relay.Cut())
          ++OpenedAfterCut;
      });
    const auto Telling = Answer;
    Answer = [&](const TMessageBoxRequest& R) {
      if ((R.Flags & MB_YESNO) != MB_YESNO && Std(R.Text).starts_with("Связь с сервером прервалась"))
        OpenedAtBox = OpenedAfterCut;
      return Telling(R);
    };
    const bool Closed = RunOnce(W);
    for (TDataSet* Data : EveryDataSet())
      Data->Unwatch(&OpenedAfterCut);
    Answer = Answered;
    Census().CaseWrites = nullptr;
    Census().CaseCommands = nullptr;
    const bool CutAfter = Relay.Cut();
    EXPECT_TRUE(CutAfter) << "no COMMIT was asked for: the server wrote it by itself";
    EXPECT_FALSE(Writes.empty()) << "the data layer told of no write";
    EXPECT_EQ(Query(W.Count), W.After);
    Shown = Told();
    ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
    EXPECT_EQ(Std(Shown[0].Caption), "Внимание");
    EXPECT_TRUE(Std(Shown[0].Text).starts_with("Связь с сервером прервалась, когда запись уже ушла на сервер: "
                                                "записано ли, узнать не удалось."))
      << Std(Shown[0].Text);
    EXPECT_EQ(Std(Shown[0].Text).find("не записаны"), std::string::npos);
    // It says a list was read again only once one was.
    if (Std(Shown[0].Text).find("прочитан с сервера заново") != std::string::npos) {
      EXPECT_TRUE(OpenedAtBox.value_or(0) > 0) << "no list was read again: " << Std(Shown[0].Text);
    }
    // It says the list was read again exactly when it was.
    if (RowShownAtBox) {
      EXPECT_EQ(Std(Shown[0].Text).find("прочитан с сервера заново") == std::string::npos, *RowShownAtBox)
        << (*RowShownAtBox ? "the list still shows the row: " : "the list was read again: ") << Std(Shown[0].Text);
    }
    if (!W.StaysOpen) {
      EXPECT_TRUE(Closed) << "the window stays to be pressed again";
    }
    if (List) {
      ASSERT_TRUE(List->Active());
      EXPECT_EQ(List->RecordCount(), Rows + W.ListDelta) << "the list was not read again";
    }
    // A delete whose statement has a condition of its own beyond the key
    // runs with the row moved outside that condition too.
    if (const std::optional<TCaseRow> Row = RowOf(W); Row && Row->Column.empty() && !W.Outside)
      for (const std::string& Name : Writes)
        if (QString::fromStdString(Name).startsWith(QStringLiteral("delete"), Qt::CaseInsensitive)) {
          EXPECT_TRUE(PlainDelete(Name)) << "a delete with a condition of its own and no case outside it: " << Name;
        }
    if (CutBefore && CutAfter) {
      Census().Cut.insert(Writes.begin(), Writes.end());
      Census().CommandsCut.insert(Commands.begin(), Commands.end());
    }
  }
  void CheckAll(const std::vector<TFormWrite>& Writes)
  {
    ThroughRelay();
    for (const TFormWrite& W : Writes)
      Check(W);
  }

  CommitCutRelay Relay;
  TRelayedLink Link;
  // What another user does once the case's window has read its row.
  static inline std::function<void()> Meanwhile;
};

// The reference books: each editor's "Записать" (new and changed) and each
// list's "Удалить".
std::vector<TFormWrite> BookWrites()
{
  auto Jur = [] { return static_cast<TDataSet*>(DataModule6->jur_person); };
  return {
    {"Контрагенты: новый", "app/Unit14.cpp", [] { return static_cast<TCustomForm*>(Form14); },
     [] {
       DataModule6->jur_person->Open();
       Form34->Button1Click(nullptr);
     },
     [] {
       Form14->Edit2->SetText(QStringLiteral("Проба"));
       Form14->Edit1->SetText(QStringLiteral("ООО Проба"));
     },
     [] { return Form14->Button5; }, "select count(*) from cmn_contractor.jur_person where s_caption = 'Проба'",
     "0;", "1;", Jur, 1},
    {"Контрагенты: изменён", "app/Unit14.cpp", [] { return static_cast<TCustomForm*>(Form14); },
     [] {
       DataModule6->jur_person->Open();
       ASSERT_TRUE(DataModule6->jur_person->Locate(QStringLiteral("id"), 1, {}));
       Form34->Button2Click(nullptr);
     },
     [] { Form14->Edit2->SetText(QStringLiteral("Заказчик 2")); }, [] { return Form14->Button5; },
     "select s_caption from cmn_contractor.jur_person where id = 1", "Заказчик;", "Заказчик 2;", Jur, 0},
    {"Контрагенты: удалён", "app/Unit34.cpp", [] { return static_cast<TCustomForm*>(Form34); },
     [] { ShowListAt(Form34, DataModule6->jur_person, 5); }, {}, [] { return Form34->Button3; },
     "select count(*) from cmn_contractor.jur_person where id = 5", "1;", "0;"},
    {"Виды операций: новый", "app/Unit9.cpp", [] { return static_cast<TCustomForm*>(Form9); },
     [] {
       DataModule6->operation_type->Open();
       Form8->Button1Click(nullptr);
     },
     [] { Form9->Edit1->SetText(QStringLiteral("ГИБКА")); }, [] { return Form9->Button1; },
     "select count(*) from mnf_operation.operation_type where s_caption = 'ГИБКА'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->operation_type); }, 1},
    {"Виды операций: изменён", "app/Unit9.cpp", [] { return static_cast<TCustomForm*>(Form9); },
     [] {
       DataModule6->operation_type->Open();
       ASSERT_TRUE(DataModule6->operation_type->Locate(QStringLiteral("id"), 12, {}));
       Form8->Button2Click(nullptr);
     },
     [] { Form9->Edit1->SetText(QStringLiteral("Правка")); }, [] { return Form9->Button1; },
     "select s_caption from mnf_operation.operation_type where id = 12", "Лишняя;", "Правка;",
     [] { return static_cast<TDataSet*>(DataModule6->operation_type); }, 0},
    {"Виды операций: удалён", "app/Unit8.cpp", [] { return static_cast<TCustomForm*>(Form8); },
     [] { ShowListAt(Form8, DataModule6->operation_type, 12); }, {}, [] { return Form8->Button3; },
     "select count(*) from mnf_operation.operation_type where id = 12", "1;", "0;"},
    {"Виды ТМЦ: новый", "app/Unit29.cpp", [] { return static_cast<TCustomForm*>(Form29); },
     [] {
       DataModule6->nomenclature->Open();
       Form28->Button1Click(nullptr);
     },
     [] { Form29->Edit1->SetText(QStringLiteral("Уголок")); }, [] { return Form29->Button1; },
     "select count(*) from cmn_inventory_items.nomenclature where s_caption = 'Уголок'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->nomenclature); }, 1},
    {"Виды ТМЦ: изменён", "app/Unit29.cpp", [] { return static_cast<TCustomForm*>(Form29); },
     [] {
       DataModule6->nomenclature->Open();
       ASSERT_TRUE(DataModule6->nomenclature->Locate(QStringLiteral("id"), 5, {}));
       Form28->Button2Click(nullptr);
     },
     [] {
       Form29->Edit1->SetText(QStringLiteral("Швеллер"));
       Form29->p_department->SetKeyValue(21);
     },
     [] { return Form29->Button1; }, "select s_caption from cmn_inventory_items.nomenclature where id = 5",
     "Лишний вид;", "Швеллер;", {}, 0, {}, nullptr, false, "введённые данные не записаны", nullptr, nullptr, nullptr,
     nullptr, [] { return static_cast<TDataSet*>(DataModule6->nomenclature); }},
    {"Виды ТМЦ: удалён", "app/Unit28.cpp", [] { return static_cast<TCustomForm*>(Form28); },
     [] { ShowListAt(Form28, DataModule6->nomenclature, 5); }, {}, [] { return Form28->Button3; },
     "select count(*) from cmn_inventory_items.nomenclature where id = 5", "1;", "0;"},
    {"Должности: новая", "app/Unit27.cpp", [] { return static_cast<TCustomForm*>(Form27); },
     [] {
       DataModule6->staffpos->Open();
       Form26->Button1Click(nullptr);
     },
     [] { Form27->Edit1->SetText(QStringLiteral("Сварщик")); }, [] { return Form27->Button1; },
     "select count(*) from hrms_staffpos.staffpos where s_caption = 'Сварщик'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->staffpos); }, 1},
    {"Должности: изменена", "app/Unit27.cpp", [] { return static_cast<TCustomForm*>(Form27); },
     [] {
       DataModule6->staffpos->Open();
       ASSERT_TRUE(DataModule6->staffpos->Locate(QStringLiteral("id"), 6, {}));
       Form26->Button2Click(nullptr);
     },
     [] { Form27->Edit1->SetText(QStringLiteral("Старший мастер")); }, [] { return Form27->Button1; },
     "select s_caption from hrms_staffpos.staffpos where id = 6", "Мастер;", "Старший мастер;",
     [] { return static_cast<TDataSet*>(DataModule6->staffpos); }, 0},
    {"Должности: удалена", "app/Unit26.cpp", [] { return static_cast<TCustomForm*>(Form26); },
     [] { ShowListAt(Form26, DataModule6->staffpos, 5); }, {}, [] { return Form26->Button3; },
     "select count(*) from hrms_staffpos.staffpos where id = 5", "1;", "0;"},
    {"Подразделения: новое", "app/Unit31.cpp", [] { return static_cast<TCustomForm*>(Form31); },
     [] {
       DataModule6->department->Open();
       Form30->Button5Click(nullptr);
     },
     [] { Form31->Edit1->SetText(QStringLiteral("Цех сборки")); }, [] { return Form31->Button1; },
     "select count(*) from cmn_department.department where s_caption = 'Цех сборки'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->department); }, 1},
    {"Подразделения: изменено", "app/Unit31.cpp", [] { return static_cast<TCustomForm*>(Form31); },
     [] {
       DataModule6->department->Open();
       ASSERT_TRUE(DataModule6->department->Locate(QStringLiteral("id"), 30, {}));
       Form30->Button2Click(nullptr);
     },
     [] { Form31->Edit1->SetText(QStringLiteral("Цех сварки")); }, [] { return Form31->Button1; },
     "select s_caption from cmn_department.department where id = 30", "Цех;", "Цех сварки;",
     [] { return static_cast<TDataSet*>(DataModule6->department); }, 0},
    {"Подразделения: удалено", "app/Unit30.cpp", [] { return static_cast<TCustomForm*>(Form30); },
     [] { ShowListAt(Form30, DataModule6->department, 25); }, {}, [] { return Form30->Button3; },
     "select count(*) from cmn_department.department where id = 25", "1;", "0;"},
    {"Роли: новая", "app/Unit58.cpp", [] { return static_cast<TCustomForm*>(Form58); },
     [] {
       DataModule6->role->Open();
       Form35->Button1Click(nullptr);
     },
     [] {
       Form58->Edit1->SetText(QStringLiteral("probe"));
       Form58->Edit2->SetText(QStringLiteral("Проба"));
     },
     [] { return Form58->Button5; }, "select count(*) from adm_role.roles where s_name = 'probe'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->role); }, 1},
    {"Роли: изменена", "app/Unit58.cpp", [] { return static_cast<TCustomForm*>(Form58); },
     [] {
       DataModule6->role->Open();
       ASSERT_TRUE(DataModule6->role->Locate(QStringLiteral("id"), 1, {}));
       Form35->Button2Click(nullptr);
     },
     [] { Form58->Edit2->SetText(QStringLiteral("Рабочий цеха")); }, [] { return Form58->Button5; },
     "select s_caption from adm_role.roles where id = 1", "Рабочий;", "Рабочий цеха;",
     [] { return static_cast<TDataSet*>(DataModule6->role); }, 0},
    {"Роли: выключена", "app/Unit58.cpp", [] { return static_cast<TCustomForm*>(Form58); },
     [] {
       DataModule6->role->Open();
       ASSERT_TRUE(DataModule6->role->Locate(QStringLiteral("id"), 1, {}));
       Form35->Button2Click(nullptr);
     },
     [] { Form58->CheckBox1->SetChecked(false); }, [] { return Form58->Button5; },
     "select b_active::text from adm_role.roles where id = 1", "true;", "false;",
     [] { return static_cast<TDataSet*>(DataModule6->role); }, 0},
    {"Работники: новый", "app/Unit2.cpp", [] { return static_cast<TCustomForm*>(Form2); },
     [] {
       DataModule6->workers->Open();
       Form5->Button1Click(nullptr);
     },
     [] {
       Form2->Edit1->SetText(QStringLiteral("Кузнецова"));
       Form2->Edit2->SetText(QStringLiteral("Мария"));
       Form2->Edit3->SetText(QStringLiteral("Ивановна"));
       Form2->LCB_staffpos->SetKeyValue(6);
       Form2->LCB_department->SetKeyValue(21);
       Form2->LCB_roles->SetKeyValue(1);
     },
     [] { return Form2->Button1; },
     "select count(*) from cmn_contractor.person where s_caption = 'Кузнецова Мария Ивановна'", "0;", "1;"},
    {"Работники: изменён", "app/Unit2.cpp", [] { return static_cast<TCustomForm*>(Form2); },
     [] {
       DataModule6->workers->Open();
       ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), 9, {}));
       Form5->Button2Click(nullptr);
     },
     [] {
       Form2->Edit1->SetText(QStringLiteral("Лишний"));
       Form2->Edit2->SetText(QStringLiteral("Иван"));
       Form2->Edit3->SetText(QStringLiteral("Петрович"));
     },
     [] { return Form2->Button1; }, "select s_caption from cmn_contractor.person where id = 9",
     "Лишний Работник;", "Лишний Иван Петрович;", {}, 0, {}, nullptr, false, "введённые данные не записаны", nullptr,
     nullptr, nullptr, nullptr, [] { return static_cast<TDataSet*>(DataModule6->workers); }},
    {"Работники: удалён", "app/Unit5.cpp", [] { return static_cast<TCustomForm*>(Form5); },
     [] { ShowListAt(Form5, DataModule6->workers, 9); }, {}, [] { return Form5->Button3; },
     "select count(*) from cmn_contractor.person where id = 9", "1;", "0;"},
    {"Каталог ТМЦ: новая позиция", "app/Unit7.cpp", [] { return static_cast<TCustomForm*>(Form7); },
     [] {
       DataModule6->inventory_items->Open();
       Form3->Button1Click(nullptr);
     },
     [] {
       Form7->Edit1->SetText(QStringLiteral("Уголок 50х50х5"));
       Form7->cb_msm->SetKeyValue(1);
       Form7->cb_operation_state->SetKeyValue(0);
     },
     [] { return Form7->Button1; },
     "select count(*) from cmn_inventory_items.inventory_items where marka = 'Уголок 50х50х5'", "0;", "1;"},
    {"Каталог ТМЦ: изменена позиция", "app/Unit7.cpp", [] { return static_cast<TCustomForm*>(Form7); },
     [] {
       DataModule6->inventory_items->Open();
       ASSERT_TRUE(DataModule6->inventory_items->Locate(QStringLiteral("id"), 120, {}));
       Form3->Button2Click(nullptr);
     },
     [] {
       Form7->Edit1->SetText(QStringLiteral("Позиция 120"));
       Form7->cb_msm->SetKeyValue(1);
       Form7->cb_operation_state->SetKeyValue(0);
     },
     [] { return Form7->Button1; }, "select marka from cmn_inventory_items.inventory_items where id = 120",
     "Лишняя позиция;", "Позиция 120;", {}, 0, {}, nullptr, false, "введённые данные не записаны", nullptr, nullptr,
     nullptr, nullptr, [] { return static_cast<TDataSet*>(DataModule6->inventory_items); }},
    {"Каталог ТМЦ: удалена позиция", "app/Unit3.cpp", [] { return static_cast<TCustomForm*>(Form3); },
     [] { ShowListAt(Form3, DataModule6->inventory_items, 120); }, {}, [] { return Form3->Button3; },
     "select count(*) from cmn_inventory_items.inventory_items where id = 120", "1;", "0;"},
  };
}

TEST_F(EveryWrite, ReferenceBooks) { CheckAll(BookWrites()); }

// The routes: a new route's header, a new operation, an operation and a
// route deleted.
TEST_F(EveryWrite, Routes)
{
  std::vector<TFormWrite> Writes = {
    {"Техпроцесс: новый", "app/Unit33.cpp", [] { return static_cast<TCustomForm*>(Form33); },
     [] {
       DataModule6->proc_tech->Open();
       Form4->Button1Click(nullptr);
     },
     [] {
       Form33->ItemId = 112;
       Form33->MaterialId = 101;
       Form33->Edit2->SetText(QStringLiteral("Изделие В"));
       Form33->Edit3->SetText(QStringLiteral("Новый маршрут"));
       Form33->Edit4->SetText(QStringLiteral("Лист"));
     },
     [] { return Form33->Button6; },
     "select count(*) from mnf_proc_tech.proc_tech where s_caption = 'Новый маршрут'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->proc_tech); }, 1},
    {"Операция: новая", "app/Unit10.cpp", [] { return static_cast<TCustomForm*>(Form10); },
     [] {
       Form33->ItemId = 110;
       Form33->MaterialId = 101;
       Form33->RouteId = 1;
       Form33->OpenOperations(1);
       Form33->Button1Click(nullptr);
     },
     [] {
       Form10->Edit2->SetText(QStringLiteral("РЕЗКА"));
       Form10->TypeId = 11;
       Form10->cb_operation_state->SetKeyValue(0);
       Form10->Edit3->SetText(QStringLiteral("5"));
     },
     [] { return Form10->Button1; },
     "select count(*) from mnf_operation.operation where id_proc_tech = 1", "2;", "3;",
     [] { return static_cast<TDataSet*>(DataModule6->operation); }, 1},
    {"Операция: изменена", "app/Unit10.cpp", [] { return static_cast<TCustomForm*>(Form10); },
     [] {
       Form33->ItemId = 110;
       Form33->MaterialId = 101;
       Form33->RouteId = 1;
       Form33->OpenOperations(1);
       ASSERT_TRUE(DataModule6->operation->Locate(QStringLiteral("id"), 31, {}));
       Form33->Button2Click(nullptr);
     },
     [] { Form10->Edit3->SetText(QStringLiteral("7")); }, [] { return Form10->Button1; },
     "select price::float8 from mnf_operation.operation where id = 31", "0;", "7;",
     [] { return static_cast<TDataSet*>(DataModule6->operation); }, 0},
    {"Операция: удалена", "app/Unit33.cpp", [] { return static_cast<TCustomForm*>(Form33); },
     [] {
       Form33->SetTag(0);
       Form33->RouteId = 1;
       Form33->OpenOperations(1);
       Form33->EnableOperations(true);
       ShowListAt(Form33, DataModule6->operation, 32);
     },
     {}, [] { return Form33->Button3; }, "select count(*) from mnf_operation.operation where id = 32", "1;", "0;"},
    {"Техпроцесс: изменён", "app/Unit33.cpp", [] { return static_cast<TCustomForm*>(Form33); },
     [] {
       DataModule6->proc_tech->Open();
       ASSERT_TRUE(DataModule6->proc_tech->Locate(QStringLiteral("id"), 4, {}));
       Form4->Button2Click(nullptr);
     },
     [] { Form33->Edit3->SetText(QStringLiteral("В новый")); }, [] { return Form33->Button7; },
     "select s_caption from mnf_proc_tech.proc_tech where id = 4", "В;", "В новый;",
     [] { return static_cast<TDataSet*>(DataModule6->proc_tech); }, 0},
    {"Техпроцесс: удалён", "app/Unit4.cpp", [] { return static_cast<TCustomForm*>(Form4); },
     [] { ShowListAt(Form4, DataModule6->proc_tech, 5); }, {}, [] { return Form4->Button3; },
     "select count(*) from mnf_proc_tech.proc_tech where id = 5", "1;", "0;"},
  };
  CheckAll(Writes);
}

// The writes the forms declare: every form of the program is created and
// read for the commands it declares and the datasets its controls write
// through by themselves (checked against the cases once all have run).
TEST_F(EveryWrite, FormsAreReadForTheWritesTheyDeclare)
{
  EnumerateFormWrites();
  const TWriteCensus& C = Census();
  EXPECT_TRUE(C.DeclaredCommands.count("DataModule6.cmd_all"));
  EXPECT_TRUE(C.DeclaredCommands.count("Form11.SmenaIU"));
  // The norms grid edits its table: a row typed, a cell changed, a row deleted.
  for (const char* Write : {"Form22.norm: insert", "Form22.norm: update", "Form22.norm: delete"})
    EXPECT_TRUE(C.DeclaredWrites.count(Write)) << Write;
  std::string All;
  for (const auto& [Write, Control] : C.DeclaredWrites)
    All += "\n  " + Write + " (" + Control + ")";
  printf("[ census   ] the forms write through their own controls:%s\n", All.c_str());
}

// The norms of an operation ("Норматив"), written through the table's own
// insert, update and delete: a row typed and left by Tab (the column's
// exit posts it), a row typed and "Сохранить", a cell changed and left by
// Tab, a row deleted by "Удалить".
TEST_F(EveryWrite, Norms)
{
  // The norms grid over an operation of a route, as "Нормативы" of the
  // operation dialog shows it, standing on the norm of that id (0: none).
  auto OpenNorms = [](int Route, int Operation, int Norm) {
    return [Route, Operation, Norm] {
      TADOQuery* Operations = DataModule6->operation;
      Form33->OpenOperations(Route);
      ASSERT_TRUE(Operations->Locate(QStringLiteral("id"), Operation, {}));
      TADOTable* Norms = Form22->norm;
      Norms->Close();
      Norms->SetFilter(QStringLiteral("o_id=") + QString::number(Operation));
      Norms->SetFilteredValue(true);
      Norms->Open();
      ShownList = Norms;
      if (Norm)
        PendingLocate = [Norms, Norm] { EXPECT_TRUE(Norms->Locate(QStringLiteral("id"), Norm, {})) << Norm; };
      Form22->ShowModal();
      Norms->Close();
    };
  };
  // Typing into the grid's current cell, as on the keyboard.
  auto TypeIn = [](const char* Text) {
    TDBGrid* Grid = Form22->DBGrid1;
    for (QChar C : QString::fromUtf8(Text)) {
      TWinControl* Focus = Grid->EditorMode() ? static_cast<TWinControl*>(Grid->InplaceEditor()) : Grid;
      gui_test::Type(Focus, QString(C));
    }
  };
  auto Tab = [] {
    TDBGrid* Grid = Form22->DBGrid1;
    gui_test::Key(Grid->EditorMode() ? static_cast<TWinControl*>(Grid->InplaceEditor()) : Grid, Qt::Key_Tab);
  };
  // The first column entered on an operation without norms starts a row.
  auto NewRow = [TypeIn] {
    Form22->DBGrid1->SetFocus();
    Form22->DBGrid1ColEnter(Form22->DBGrid1);
    ASSERT_EQ(Form22->norm->State(), dsInsert);
    TypeIn("50");
  };
  auto Window = [] { return static_cast<TCustomForm*>(Form22); };
  std::vector<TFormWrite> Writes = {
    {"Норматив: новый, столбец оставлен", "app/Unit22.cpp", Window, OpenNorms(1, 32, 0), NewRow, {},
     "select count(*) from accounts_dep.norm where o_id = 32 and norma = 50", "0;", "1;", {}, 0, Tab},
    {"Норматив: новый, Сохранить", "app/Unit22.cpp", Window, OpenNorms(2, 33, 0),
     [NewRow] {
       NewRow();
       // the press moves the focus to the button before its click runs
       Form22->Button1->SetFocus();
     },
     [] { return Form22->Button1; }, "select count(*) from accounts_dep.norm where o_id = 33 and norma = 50", "0;",
     "1;"},
    {"Норматив: изменён, столбец оставлен", "app/Unit22.cpp", Window, OpenNorms(1, 31, 40),
     [TypeIn] {
       Form22->DBGrid1->SetFocus();
       TypeIn("15");
     },
     {}, "select norma from accounts_dep.norm where id = 40", "10;", "15;", {}, 0, Tab, nullptr, false,
     "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr,
     [] { return static_cast<TDataSet*>(Form22->norm); }},
    {"Норматив: удалён", "app/Unit22.cpp", Window, OpenNorms(1, 31, 40), {}, [] { return Form22->Button2; },
     "select count(*) from accounts_dep.norm where id = 40", "1;", "0;"},
  };
  CheckAll(Writes);
}

// Requests, purchasing, receipts and shipments.
TEST_F(EveryWrite, Documents)
{
  std::vector<TFormWrite> Writes = {
    {"Заявка: удалена", "app/documents/Unit41.cpp", [] { return static_cast<TCustomForm*>(Form41); },
     [] { ShowListAt(Form41, DataModule6->app_doc, 2); }, {}, [] { return Form41->Button3; },
     "select count(*) from mnf_app.app_doc where id = 2", "1;", "0;"},
    {"Строка заявки: удалена", "app/documents/Unit42.cpp", [] { return static_cast<TCustomForm*>(Form42); },
     [] {
       Form42->RequestId = 1;
       Form42->app_spec->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(1);
       ShowListAt(Form42, Form42->app_spec, 8);
     },
     {}, [] { return Form42->Button3; }, "select count(*) from mnf_app.app_spec where id = 8", "1;", "0;"},
    {"Заявка на закупку: новая", "app/documents/Unit61.cpp", [] { return static_cast<TCustomForm*>(Form61); },
     [] {
       Form60->purchase_doc->Open();
       Form60->Button1Click(nullptr);
     },
     [] {
       Form61->PersonId = 1;
       Form61->ContractorId = 1;
       Form61->DateTimePicker1->SetDate(EncodeDate(2025, 6, 1));
     },
     [] { return Form61->Button1; }, "select count(*) from stk_purchase.purchase_doc", "2;", "3;",
     [] { return static_cast<TDataSet*>(Form60->purchase_doc); }, 1},
    {"Заявка на закупку: поставщик", "app/Unit34.cpp", [] { return static_cast<TCustomForm*>(Form34); },
     [] {
       Form60->purchase_doc->Open();
       ASSERT_TRUE(Form60->purchase_doc->Locate(QStringLiteral("id"), 50, {}));
       bool Handled = false;
       Form60->DBGridEh1Columns2CellButtons0Click(nullptr, Handled);
     },
     [] { ASSERT_TRUE(DataModule6->jur_person->Locate(QStringLiteral("id"), 5, {})); },
     [] { return Form34->Button2; }, "select id_jur_person from stk_purchase.purchase_doc where id = 50", "1;", "5;",
     [] { return static_cast<TDataSet*>(Form60->purchase_doc); }, 0},
    {"Закупка: строка удалена", "app/documents/Unit62.cpp", [] { return static_cast<TCustomForm*>(Form62); },
     [] {
       Form62->PurchaseDocId = 50;
       Form62->purchase_spec->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(50);
       ShowListAt(Form62, Form62->purchase_spec, 61);
     },
     {}, [] { return Form62->Button3; }, "select count(*) from stk_purchase.purchase_spec where id = 61", "1;", "0;"},
    {"Закупка: цена", "app/documents/Unit66.cpp", [] { return static_cast<TCustomForm*>(Form66); },
     [] {
       TADOQuery* Lines = Form62->purchase_spec;
       Lines->Close();
       Lines->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(50);
       Lines->Open();
       ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 60, {}));
       bool Handled = false;
       Form62->DBGridEh1Columns3CellButtons0Click(nullptr, Handled);
     },
     [] { Form66->Edit1->SetText(QStringLiteral("14,5")); }, [] { return Form66->Button1; },
     "select gds_price::float8 from stk_purchase.purchase_spec where id = 60", "12.5;", "14.5;",
     [] { return static_cast<TDataSet*>(Form62->purchase_spec); }, 0},
    {"Приходный ордер: строка удалена", "app/documents/Unit38.cpp", [] { return static_cast<TCustomForm*>(Form38); },
     [] {
       Form38->OrderId = 1;
       Form38->spec_in->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(1);
       ShowListAt(Form38, Form38->spec_in, 70);
     },
     {}, [] { return Form38->Button3; }, "select count(*) from stk_stocks.spec_in where id = 70", "1;", "0;"},
    {"Приходный ордер: удалён", "app/documents/Unit37.cpp", [] { return static_cast<TCustomForm*>(Form37); },
     [] { ShowListAt(Form37, DataModule6->stock_in, 2); }, {}, [] { return Form37->Button3; },
     "select count(*) from stk_stocks.stock_in where id = 2", "1;", "0;"},
    {"Приход ГП: новый ордер", "app/documents/Unit54.cpp", [] { return static_cast<TCustomForm*>(Form54); },
     [] {
       Form51->stock_in->Open();
       Form51->Button1Click(nullptr);
     },
     [] {
       Form54->lcb_dep_from->SetKeyValue(30);
       Form54->lcb_stock->SetKeyValue(23);
     },
     [] { return Form54->Button1; }, "select count(*) from stk_stocks.stock_in where id_jur_pers = 30", "1;", "2;",
     [] { return static_cast<TDataSet*>(Form51->stock_in); }, 1},
    {"Отгрузка: новая", "app/documents/Unit68.cpp", [] { return static_cast<TCustomForm*>(Form68); },
     [] {
       Form67->stock_out->Open();
       Form67->Button1Click(nullptr);
     },
     [] {
       Form68->RequestId = 1;
       Form68->ContractorId = 1;
       Form68->Edit1->SetText(QStringLiteral("ООО Заказчик"));
       Form68->Edit2->SetText(QStringLiteral("Исполнитель"));
       Form68->Edit4->SetText(QStringLiteral("1"));
     },
     [] { return Form68->Button1; }, "select count(*) from stk_stocks.stock_out", "0;", "1;"},
    {"Заявка на закупку: удалена", "app/documents/Unit60.cpp", [] { return static_cast<TCustomForm*>(Form60); },
     [] { ShowListAt(Form60, Form60->purchase_doc, 50); }, {}, [] { return Form60->Button3; },
     "select count(*) from stk_purchase.purchase_doc where id = 50", "1;", "0;"},
  };
  // The lines production, purchasing or the warehouse took further.
  OtherMoves(Writes, "Заявка: удалена", nullptr, nullptr,
             "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_gds, state) values (79, 2, 110, 1, 0, 1)",
             "delete from mnf_app.app_spec where id = 79");
  OtherMoves(Writes, "Строка заявки: удалена", nullptr, nullptr, "update mnf_app.app_spec set state = 1 where id = 8",
             "update mnf_app.app_spec set state = 0 where id = 8");
  OtherMoves(Writes, "Закупка: строка удалена", nullptr, nullptr,
             "update stk_purchase.purchase_spec set state = 1 where id = 61",
             "update stk_purchase.purchase_spec set state = 0 where id = 61");
  OtherMoves(Writes, "Приходный ордер: строка удалена", nullptr, nullptr,
             "update stk_stocks.spec_in set accept = true where id = 70",
             "update stk_stocks.spec_in set accept = false where id = 70");
  OtherMoves(Writes, "Приходный ордер: удалён", nullptr, nullptr,
             "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept) values "
             "(79, 2, 101, 1, 1, 1, true)",
             // A posted line is deleted by no account: the owner unposts it first.
             "update stk_stocks.spec_in set accept = false where id = 79; delete from stk_stocks.spec_in where id = 79");
  OtherMoves(Writes, "Заявка на закупку: удалена", nullptr, nullptr,
             "update stk_purchase.purchase_spec set state = 1 where id = 60",
             "update stk_purchase.purchase_spec set state = 0 where id = 60");
  CheckAll(Writes);
}

// A parent deleted with its children (a route with its operations, a
// request or an order with its lines) is deleted only as the list read
// them too: another user's change, addition or removal of a child is asked
// about, and "Нет" keeps the parent and every child as he left them.
TEST_F(EveryWrite, ParentsAreDeletedOnlyWithTheirChildrenAsRead)
{
  // A list of parents standing on one: what counts it, what reads its
  // children.
  struct TParent {
    std::function<TCustomForm*()> Window;
    std::function<void()> Open;
    std::function<TButton*()> Press;
    const char* Count;
    const char* Children;
  };
  const TParent Route{[] { return static_cast<TCustomForm*>(Form4); },
                      [] { ShowListAt(Form4, DataModule6->proc_tech, 1); }, [] { return Form4->Button3; },
                      "select count(*) from mnf_proc_tech.proc_tech where id = 1",
                      "select string_agg(id || ':' || price, ',' order by id) from mnf_operation.operation "
                      "where id_proc_tech = 1"};
  const TParent Purchase{[] { return static_cast<TCustomForm*>(Form60); },
                         [] { ShowListAt(Form60, Form60->purchase_doc, 50); }, [] { return Form60->Button3; },
                         "select count(*) from stk_purchase.purchase_doc where id = 50",
                         "select string_agg(id || ':' || cnt, ',' order by id) from stk_purchase.purchase_spec "
                         "where id_purchase_doc = 50"};
  const TParent Receipt{[] { return static_cast<TCustomForm*>(Form37); },
                        [] { ShowListAt(Form37, DataModule6->stock_in, 1); }, [] { return Form37->Button3; },
                        "select count(*) from stk_stocks.stock_in where id = 1",
                        "select string_agg(id || ':' || cnt_gds, ',' order by id) from stk_stocks.spec_in "
                        "where id_stock_in = 1"};
  const TParent Request{[] { return static_cast<TCustomForm*>(Form41); },
                        [] { ShowListAt(Form41, DataModule6->app_doc, 2); }, [] { return Form41->Button3; },
                        "select count(*) from mnf_app.app_doc where id = 2",
                        "select string_agg(id || ':' || cnt, ',' order by id) from mnf_app.app_spec "
                        "where id_app_doc = 2"};
  struct Case {
    const char* Name;
    const TParent& Parent;
    const char* Change;   // the other user's
  };
  const Case Cases[] = {
    {"an operation changed", Route, "update mnf_operation.operation set price = price + 1 where id = 31"},
    {"an operation added", Route,
     "insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, id_inventory_items, orderby) "
     "values (34, 11, 0, 1, 110, 3)"},
    {"an operation removed", Route, "delete from mnf_operation.operation where id = 32"},
    {"a purchase line changed", Purchase, "update stk_purchase.purchase_spec set cnt = 11 where id = 60"},
    {"a purchase line added", Purchase,
     "insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
     "(63, 103, 1, 50, 5, 0)"},
    {"a receipt line added", Receipt,
     "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values (71, 1, 102, 1, 2, 3)"},
    {"a request line added", Request,
     "insert into mnf_app.app_spec(id, id_app_doc, id_ii, cnt, id_gds) values (79, 2, 110, 1, 0)"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    testsupport::OdbcSession Db;
    Boxes.clear();
    KeepOthersChanges();
    std::string Left;
    Meanwhile = [&] {
      Db.Exec(C.Change);
      Left = Query(C.Parent.Children);
    };
    RunOnce({C.Name, "", C.Parent.Window, C.Parent.Open, {}, C.Parent.Press, C.Parent.Count, "1;", "0;"});
    EXPECT_EQ(Query(C.Parent.Count), "1;") << "deleted with another user's change of its children";
    EXPECT_EQ(Query(C.Parent.Children), Left) << "the children the other user left";
    EXPECT_EQ(Asked("изменил"), 1) << AllBoxes();
    EXPECT_TRUE(Told().empty()) << AllBoxes();
  }
}

// Production requests and purchasing: the headers and lines their dialogs
// add and change, a purchase line moved on by a double click.
TEST_F(EveryWrite, RequestsAndPurchases)
{
  auto RequestLines = [] {
    Form42->RequestId = 1;
    TADOQuery* Lines = Form42->app_spec;
    if (!Lines->Active()) {
      Lines->Parameters()->ParamByName(QStringLiteral("id_app_doc"))->SetValue(1);
      Lines->Open();
    }
  };
  auto PurchaseLines = [] {
    Form62->PurchaseDocId = 50;
    TADOQuery* Lines = Form62->purchase_spec;
    if (!Lines->Active()) {
      Lines->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(50);
      Lines->Open();
    }
  };
  std::vector<TFormWrite> Writes = {
    {"Заявка: новая", "app/documents/Unit43.cpp", [] { return static_cast<TCustomForm*>(Form43); },
     [] {
       DataModule6->app_doc->Open();
       Form41->Button1Click(nullptr);
     },
     [] {
       Form43->PersonId = 1;
       Form43->ContractorId = 1;
       Form43->DateTimePicker1->SetDateTime(EncodeDate(2025, 3, 20));
       Form43->DateTimePicker2->SetDateTime(EncodeDate(2025, 3, 31));
     },
     [] { return Form43->Button1; }, "select count(*) from mnf_app.app_doc where d_mnf = '2025-03-20'", "0;", "1;",
     [] { return static_cast<TDataSet*>(DataModule6->app_doc); }, 1},
    {"Заявка: изменена", "app/documents/Unit43.cpp", [] { return static_cast<TCustomForm*>(Form43); },
     [] {
       DataModule6->app_doc->Open();
       ASSERT_TRUE(DataModule6->app_doc->Locate(QStringLiteral("id"), 2, {}));
       Form41->Button2Click(nullptr);
     },
     [] { Form43->ContractorId = 5; }, [] { return Form43->Button1; },
     "select id_jur_person from mnf_app.app_doc where id = 2", "1;", "5;",
     [] { return static_cast<TDataSet*>(DataModule6->app_doc); }, 0},
    {"Строка заявки: новая", "app/documents/Unit44.cpp", [] { return static_cast<TCustomForm*>(Form44); },
     [RequestLines] {
       RequestLines();
       Form44->SetTag(1);
       Form44->ShowModal();
     },
     [] {
       Form44->Edit2->SetText(QStringLiteral("Изделие В"));
       Form44->ItemId = 112;
       Form44->ItemNeedsRal = 0;
       Form44->MaterialId = 101;
       Form44->Edit3->SetText(QStringLiteral("3"));
       Form44->Edit1->SetText(QStringLiteral("500"));
     },
     [] { return Form44->Button1; }, "select count(*) from mnf_app.app_spec where id_app_doc = 1 and id_ii = 112",
     "0;", "1;", [] { return static_cast<TDataSet*>(Form42->app_spec); }, 1},
    {"Заявка на закупку: изменена", "app/documents/Unit61.cpp", [] { return static_cast<TCustomForm*>(Form61); },
     [] {
       Form60->purchase_doc->Open();
       ASSERT_TRUE(Form60->purchase_doc->Locate(QStringLiteral("id"), 50, {}));
       Form60->Button2Click(nullptr);
     },
     [] { Form61->DateTimePicker1->SetDate(EncodeDate(2025, 3, 5)); }, [] { return Form61->Button1; },
     "select d_in from stk_purchase.purchase_doc where id = 50", "2025-03-01;", "2025-03-05;",
     [] { return static_cast<TDataSet*>(Form60->purchase_doc); }, 0},
    {"Закупка: строка добавлена", "app/documents/Unit63.cpp", [] { return static_cast<TCustomForm*>(Form63); },
     [PurchaseLines] {
       PurchaseLines();
       Form62->Button1Click(nullptr);
     },
     [] {
       Form63->Edit2->SetText(QStringLiteral("Заготовка"));
       Form63->MaterialId = 103;
       Form63->Edit3->SetText(QStringLiteral("4"));
       Form63->Edit1->SetText(QStringLiteral("7"));
     },
     [] { return Form63->Button1; },
     "select count(*) from stk_purchase.purchase_spec where id_purchase_doc = 50 and id_gds = 103", "0;", "1;",
     [] { return static_cast<TDataSet*>(Form62->purchase_spec); }, 1},
    {"Закупка: строка в закупку", "app/documents/Unit62.cpp", [] { return static_cast<TCustomForm*>(Form62); },
     [PurchaseLines] {
       PurchaseLines();
       ShowListAt(Form62, Form62->purchase_spec, 60);
     },
     {}, {}, "select state from stk_purchase.purchase_spec where id = 60", "0;", "1;",
     [] { return static_cast<TDataSet*>(Form62->purchase_spec); }, 0,
     [] { Form62->DBGridEh1DblClick(Form62->DBGridEh1); }, nullptr, true},
  };
  CheckAll(Writes);
}

// Receipt orders: a new order, a line added and changed, bought purchase
// lines taken in, a line posted (a server function).
TEST_F(EveryWrite, Receipts)
{
  auto OrderLines = [] {
    Form38->OrderId = 1;
    TADOQuery* Lines = Form38->spec_in;
    if (!Lines->Active()) {
      Lines->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(1);
      Lines->Open();
    }
  };
  auto Lines = [] { return static_cast<TDataSet*>(Form38->spec_in); };
  std::vector<TFormWrite> Writes = {
    {"Приходный ордер: новый", "app/documents/Unit39.cpp", [] { return static_cast<TCustomForm*>(Form39); },
     [] {
       DataModule6->stock_in->Open();
       Form37->Button1Click(nullptr);
     },
     [] {
       Form39->DateTimePicker1->SetDate(EncodeDate(2025, 5, 3));
       Form39->Edit2->SetText(QStringLiteral("4711"));
       Form39->cb_jur_person->SetKeyValue(1);
       Form39->cb_department->SetKeyValue(21);
     },
     [] { return Form39->Button1; }, "select count(*) from stk_stocks.stock_in where id_accomp_doc = '4711'", "0;",
     "1;", [] { return static_cast<TDataSet*>(DataModule6->stock_in); }, 1},
    {"Приходный ордер: изменён", "app/documents/Unit39.cpp", [] { return static_cast<TCustomForm*>(Form39); },
     [] {
       DataModule6->stock_in->Open();
       ASSERT_TRUE(DataModule6->stock_in->Locate(QStringLiteral("id"), 1, {}));
       Form37->Button2Click(nullptr);
     },
     [] { Form39->Edit2->SetText(QStringLiteral("4712")); }, [] { return Form39->Button1; },
     "select id_accomp_doc from stk_stocks.stock_in where id = 1", "7;", "4712;",
     [] { return static_cast<TDataSet*>(DataModule6->stock_in); }, 0},
    {"Приходный ордер: строка новая", "app/documents/Unit40.cpp", [] { return static_cast<TCustomForm*>(Form40); },
     [OrderLines] {
       OrderLines();
       Form40->SetTag(1);
       Form40->ShowModal();
     },
     [] {
       Form40->Edit2->SetText(QStringLiteral("Краска синяя"));
       Form40->ItemId = 102;
       Form40->MsmId = 0;
       Form40->Edit3->SetText(QStringLiteral("6"));
       Form40->Edit4->SetText(QStringLiteral("29"));
     },
     [] { return Form40->Button1; },
     "select count(*) from stk_stocks.spec_in where id_stock_in = 1 and id_gds = 102", "0;", "1;", Lines, 1},
    {"Приходный ордер: строка изменена", "app/documents/Unit40.cpp",
     [] { return static_cast<TCustomForm*>(Form40); },
     [OrderLines] {
       OrderLines();
       ASSERT_TRUE(Form38->spec_in->Locate(QStringLiteral("id"), 70, {}));
       Form38->Button2Click(nullptr);
     },
     [] { Form40->Edit3->SetText(QStringLiteral("8")); }, [] { return Form40->Button1; },
     "select cnt_gds::float8 from stk_stocks.spec_in where id = 70", "6;", "8;", Lines, 0},
    {"Приходный ордер: строки из закупки", "app/documents/Unit65.cpp",
     [] { return static_cast<TCustomForm*>(Form65); },
     [OrderLines] {
       OrderLines();
       Form38->Button6Click(nullptr);
     },
     [] {
       ASSERT_TRUE(Form65->purchase_spec->Locate(QStringLiteral("id"), 62, {}));
       Form65->DBGridEh1->SelectedRows()->SetCurrentRowSelected(true);
     },
     [] { return Form65->Button2; }, "select state from stk_purchase.purchase_spec where id = 62", "1;", "2;", Lines,
     1, {}, nullptr, false, "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr,
     [] { return static_cast<TDataSet*>(Form65->purchase_spec); }},
    {"Приходный ордер: строка проведена", "app/documents/Unit38.cpp",
     [] { return static_cast<TCustomForm*>(Form38); },
     [OrderLines] {
       OrderLines();
       ShowListAt(Form38, Form38->spec_in, 70);
     },
     {}, {}, "select accept::int from stk_stocks.spec_in where id = 70", "0;", "1;", Lines, 0,
     [] { Form38->DBGridEh1DblClick(Form38->DBGridEh1); }, "post_receipt_line", true},
  };
  CheckAll(Writes);
}

// "Принять" and "Принять все" of a finished-goods order.
TEST_F(EveryWrite, FinishedGoodsAccept)
{
  auto Receipt = [] {
    TADOQuery* Orders = Form51->stock_in;
    Orders->Close();
    Orders->Open();
    ASSERT_TRUE(Orders->Locate(QStringLiteral("id"), 3, {}));
    Form51->DBGridEh1DblClick(nullptr);
  };
  auto Accepted = [] { return static_cast<TDataSet*>(Form53->app_spec_in); };
  std::vector<TFormWrite> Writes = {
    {"Приход ГП: Принять", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); }, Receipt,
     [] { ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), 9, {})); }, [] { return Form53->Button1; },
     "select accept_stock from mnf_app.app_spec where id = 9", "0;", "1;", {}, 0, {}, nullptr, false,
     "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr, Accepted},
    {"Приход ГП: Принять все", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); },
     Receipt, [] { ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), 10, {})); },
     [] { return Form53->Button2; }, "select accept_stock from mnf_app.app_spec where id = 10", "0;", "1;", {}, 0, {},
     nullptr, false, "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr, Accepted},
    {"Приход ГП: принятие снято", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); },
     Receipt, [] { ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), 11, {})); },
     [] { return Form53->Button1; }, "select accept_stock from mnf_app.app_spec where id = 11", "1;", "0;", {}, 0, {},
     nullptr, false, "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr, Accepted},
    // The posting of the accepted lines (9, 10 and 12), a server function.
    {"Приход ГП: Сохранить", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); }, Receipt,
     {}, [] { return Form53->Button3; }, "select count(*) from stk_stocks.spec_in where id_stock_in = 3", "0;", "3;",
     {}, 0, {}, "post_finished_goods", true},
  };
  CheckAll(Writes);
}

// The crew of a saved shift record: a member added (picked in the workers
// list) and a member taken out.
TEST_F(EveryWrite, ShiftRecordCrew)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into accounts_dep.smena(id, data, smena, i_id, o_id, w_id, cena, kol_vo, id_doc_item) values "
          "(40, '2025-05-02', 1, 110, 31, 1, 5, 10, 9)");
  Db.Exec("insert into accounts_dep.person_temp(id, id_smena, id_person) values (77, 40, 9)");
  auto Record = [] {
    Form11->SetTag(0);
    Form11->RecordId = 40;
    // As the editor stands once the record is saved: the crew may be entered.
    Form11->Button7->SetEnabled(true);
    Form11->Button8->SetEnabled(true);
    Form11->fio_smena_gds->Close();
    Form11->fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(40);
  };
  std::vector<TFormWrite> Writes = {
    {"Бригада: добавлен", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [Record] {
       Record();
       Form11->fio_smena_gds->Open();
       Form11->ShowModal();
     },
     [] {
       WhenActive(Form5, [] {
         ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), 1, {}));
         Form5->Button2->Click();
       });
     },
     [] { return Form11->Button7; },
     "select count(*) from accounts_dep.person_temp where id_smena = 40 and id_person = 1", "0;", "1;"},
    {"Бригада: удалён", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [Record] {
       Record();
       ShowListAt(Form11, Form11->fio_smena_gds, 77);
     },
     {}, [] { return Form11->Button8; }, "select count(*) from accounts_dep.person_temp where id = 77", "1;", "0;"},
  };
  // The crew member made another worker: the name the list shows is not his.
  OtherMoves(Writes, "Бригада: удалён",
             "do $$ begin insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
             "values (98, 'Другой работник', 90, 90, 90) "
             "on conflict do nothing; update accounts_dep.person_temp set id_person = 98 where id = 77; end $$",
             "update accounts_dep.person_temp set id_person = 9 where id = 77", nullptr, nullptr);
  CheckAll(Writes);
}

// A lookup box's row chosen as a click in its list does.
void Choose(TDBLookupComboBox* Box, int Key)
{
  Box->SetKeyValue(Key);
  ASSERT_FALSE(Box->DisplayText().isEmpty()) << "no row " << Key;
  ASSERT_TRUE(Box->OnSelect);
  Box->OnSelect(Box);
}

// The issue line of a request line's item.
int IssueLineOf(int RequestLine, int Item)
{
  return std::stoi(testsupport::OdbcSession()
                     .Scalar("select id from stk_stocks.spec_out where id_app_spec = " + std::to_string(RequestLine) +
                             " and id_gds = " + std::to_string(Item))
                     .value_or("0"));
}

// Production's side of the requests: a line reserved from the warehouses,
// one whose blank and paint are short (a request for the blank and a
// purchase request made), an issue line's warehouse chosen, a line issued.
TEST_F(EveryWrite, ReservationAndIssue)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 20, 1, 110, "5", 102);
    AddLine(Db, 21, 2, 111, "10", 102);
    AddLine(Db, 22, 2, 110, "4", 0);
  }
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 22).Outcome, TReserveOutcome::Reserved);
  const int Sheet = IssueLineOf(22, 101);
  ASSERT_NE(Sheet, 0);
  static std::string IssuedFrom, Issued;
  IssuedFrom = "select id_stock_out from stk_stocks.spec_out where id = " + std::to_string(Sheet);
  // The issue line marked issued with its request line, in one transaction.
  Issued = "select accept::int from stk_stocks.spec_out where id = " + std::to_string(Sheet);
  auto Production = [](int Line) {
    return [Line] {
      TADOQuery* Lines = Form55->app_spec;
      Lines->Close();
      Lines->SetFilteredValue(false);
      ShowListAt(Form55, Lines, Line);
    };
  };
  auto IssueLines = [] { return static_cast<TDataSet*>(DataModule6->spec_out); };
  std::vector<TFormWrite> Writes = {
    {"Производство: строка зарезервирована", "app/documents/Unit48.cpp",
     [] { return static_cast<TCustomForm*>(Form55); }, Production(20), {}, {},
     "select accept::int, state from mnf_app.app_spec where id = 20", "0,0;", "1,1;", {}, 0,
     [] { Form55->DBGridEh1DblClick(Form55->DBGridEh1); }, nullptr, true, "введённые данные не записаны", nullptr,
     nullptr, nullptr, nullptr, [] { return static_cast<TDataSet*>(Form55->app_spec); }},
    {"Производство: заготовки и краска заказаны", "app/documents/Unit48.cpp",
     [] { return static_cast<TCustomForm*>(Form55); }, Production(21), {}, {},
     "select count(*) from mnf_app.app_doc where id_app_spec = 21", "0;", "1;", {}, 0,
     [] { Form55->DBGridEh1DblClick(Form55->DBGridEh1); }, nullptr, true},
    {"Отгрузка в производство: склад выбран", "app/documents/Unit57.cpp",
     [] { return static_cast<TCustomForm*>(Form57); },
     [Sheet] {
       TADOQuery* Lines = DataModule6->spec_out;
       Lines->Close();
       Lines->Open();
       ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), Sheet, {}));
       bool Handled = false;
       Form47->DBGridEh1Columns1CellButtons0Click(nullptr, Handled);
     },
     [] { Form57->LCB_id_stk->SetKeyValue(22); }, [] { return Form57->Button1; }, IssuedFrom.c_str(), "21;", "22;",
     IssueLines, 0, {}, "choose_issue_warehouse"},
    {"Отгрузка в производство: Отгрузить", "app/documents/Unit47.cpp",
     [] { return static_cast<TCustomForm*>(Form47); },
     [Sheet] {
       DataModule6->spec_out->Close();
       ShowListAt(Form47, DataModule6->spec_out, Sheet);
     },
     {}, [] { return Form47->Button1; }, Issued.c_str(), "0;", "1;", {}, 0, {}, nullptr, true,
     "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr, IssueLines},
  };
  CheckAll(Writes);
}

// "Очистить работы" of a line in production with records on two days.
TEST_F(EveryWrite, ClearWork)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 1, 1, 110, "10", 102);
    Db.Exec("update mnf_app.app_spec set state = 2, accept = true, done = 2 where id = 1");
    Db.Exec("insert into mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby) values "
            "(1, 1, 31, 3, 10, 1), (1, 1, 32, 2, 10, 2)");
    Db.Exec("insert into stk_stocks.spec_out(id_gds, id_stock_out, cnt_gds, price, accept, id_app_doc, id_app_spec, "
            "cnt_used) values (101, 21, 20, 10, true, 1, 1, 6), (102, 21, 1, 50, true, 1, 1, 0.2)");
    Db.Exec("update stk_stocks.stock set count = 24, reserve = 19 where id = 1");
    Db.Exec("update stk_stocks.stock set count = 3.8, reserve = 0.8 where id = 3");
    Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time, id_doc, id_doc_item, "
            "id_gds_use, f_gds_qty_use, f_cons_qty_use) values "
            "('2025-04-03', 1, 110, 31, 1, 5, 3, 8, 1, 1, 101, 6, 0), "
            "('2025-04-04', 2, 110, 32, 1, 3, 2, 6, 1, 1, 101, 0, 0.2)");
    Db.Exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d3, d4) values "
            "(1, 1, 4, 2025, 8, 0), (1, 2, 4, 2025, 0, 6)");
  }
  std::vector<TFormWrite> Writes = {
    {"Производство: Очистить работы", "app/documents/Unit55.cpp", [] { return static_cast<TCustomForm*>(Form55); },
     [] {
       Form55->Button1->SetVisible(true);
       Form55->app_spec->Close();
       Form55->app_spec->SetFilteredValue(false);
       ShowListAt(Form55, Form55->app_spec, 1);
     },
     {}, [] { return Form55->Button1; }, "select done::float8, state from mnf_app.app_spec where id = 1", "2,2;",
     "0,2;", {}, 0, {}, "clear_line_work", true, "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr,
     [] { return static_cast<TDataSet*>(Form55->app_spec); }},
  };
  // Eight hours with no pieces: every total the list shows stays as it was.
  OtherMoves(Writes, "Производство: Очистить работы",
             "do $$ begin if accounts_dep.save_shift_record(1, (select id from mnf_proc_tech.tp_operation "
             "where app_spec_id = 1 and cnt > done order by orderby, id limit 1), 1, 110, (select price from "
             "mnf_operation.operation where id = 31), 0, 0, '2025-04-05', 1, 8, 1) not like 'saved:%' then "
             "raise exception 'not booked'; end if; end $$",
             "delete from accounts_dep.smena where data = '2025-04-05'",
             nullptr, nullptr);
  CheckAll(Writes);
}

// The shift-record editor: a new record, a record's hours changed, a
// record shared among its crew.
TEST_F(EveryWrite, ShiftRecord)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
            "values (2, 'Резчик', 90, 90, 90), (3, 'Маляр', 90, 90, 90)");
    Db.Exec("update mnf_operation.operation set id_state = 1, price = 5 where id in (31, 32)");
    AddLine(Db, 1, 1, 110, "4", 102);
  }
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 1).Outcome, TReserveOutcome::Reserved);
  const int Sheet = IssueLineOf(1, 101);
  ASSERT_TRUE(ChooseIssueWarehouse(DataModule6->ADO_DB, Sheet, 22).Written);
  ASSERT_TRUE(IssueToProduction(DataModule6->ADO_DB, Sheet).Written);
  // A record of one piece by the painter, with a crew member to share with.
  TShiftRecord R;
  R.WorkerId = 3;
  R.ItemId = 110;
  R.RequestId = 1;
  R.RequestLineId = 1;
  R.RouteOperationId = std::stoi(testsupport::OdbcSession()
                                   .Scalar("select id from mnf_proc_tech.tp_operation where operation_id = 31 "
                                           "and app_spec_id = 1")
                                   .value_or("0"));
  R.Price = Currency(5);
  R.Quantity = Currency(1);
  R.Hours = 5;
  R.Day = EncodeDate(2025, 3, 10);
  R.ShiftNo = 1;
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  const int Record = R.RecordId;
  testsupport::OdbcSession().Exec("insert into accounts_dep.person_temp(id_smena, id_person) values (" +
                                  std::to_string(Record) + ", 2)");
  static std::string Hours, Shared;
  Hours = "select time from accounts_dep.smena where id = " + std::to_string(Record);
  Shared = "select count(*) from accounts_dep.smena where m_id = " + std::to_string(Record);
  std::vector<TFormWrite> Writes = {
    {"Табель: новая запись", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [] {
       Form45->ShiftNo = 1;
       Form45->DateT->SetDateTime(EncodeDate(2025, 3, 10));
       Form45->Button1Click(nullptr);
     },
     [] {
       Choose(Form11->LCB_id_doc, 110);
       Choose(Form11->LCB_id_doc_item, 1);
       Form11->WorkerId = 2;
       Form11->Edit1->SetText(QStringLiteral("Резчик"));
       Form11->Edit3->SetText(QStringLiteral("1"));
       Form11->Edit6->SetText(QStringLiteral("2"));
     },
     [] { return Form11->Button1; }, "select count(*) from accounts_dep.smena where w_id = 2", "0;", "1;"},
    {"Табель: часы записи изменены", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [Record] {
       TADOQuery* List = DataModule6->Smena1;
       List->Close();
       List->Parameters()->ParamByName(QStringLiteral("data"))->SetValue(VarFromDateTime(EncodeDate(2025, 3, 10)));
       List->Parameters()->ParamByName(QStringLiteral("OK"))->SetValue(QStringLiteral("ok"));
       List->Open();
       ASSERT_TRUE(List->Locate(QStringLiteral("id"), Record, {}));
       Form11->PrepareEdit(List);
       Form11->ShowModal();
     },
     [] { Form11->Edit6->SetText(QStringLiteral("3")); }, [] { return Form11->Button1; }, Hours.c_str(), "5;",
     "3;", {}, 0, {}, nullptr, false, "введённые данные не записаны", nullptr, nullptr, nullptr, nullptr,
     [] { return static_cast<TDataSet*>(DataModule6->Smena1); }},
    {"Бригада: поделено", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [Record] {
       Form11->SetTag(0);
       Form11->RecordId = Record;
       Form11->Button9->SetEnabled(true);
       Form11->fio_smena_gds->Close();
       Form11->fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(Record);
       Form11->fio_smena_gds->Open();
       Form11->ShowModal();
     },
     {}, [] { return Form11->Button9; }, Shared.c_str(), "0;", "1;", {}, 0, {}, "divide_between_person", false,
     "Невозможно сохранить данные в БД!"},
    // The last two pieces cut: the line counts bending from zero.
    {"Табель: операция закончена", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [] { Form45->Button1Click(nullptr); },
     [] {
       Choose(Form11->LCB_id_doc, 110);
       Choose(Form11->LCB_id_doc_item, 1);
       Form11->WorkerId = 2;
       Form11->Edit1->SetText(QStringLiteral("Резчик"));
       Form11->Edit3->SetText(QStringLiteral("2"));
       Form11->Edit6->SetText(QStringLiteral("2"));
     },
     [] { return Form11->Button1; }, "select done::float8 from mnf_app.app_spec where id = 1", "2;", "0;"},
    // All four bent: the route's last operation makes the line.
    {"Табель: маршрут закончен", "app/documents/Unit11.cpp", [] { return static_cast<TCustomForm*>(Form11); },
     [] { Form45->Button1Click(nullptr); },
     [] {
       Choose(Form11->LCB_id_doc, 110);
       Choose(Form11->LCB_id_doc_item, 1);
       Form11->WorkerId = 3;
       Form11->Edit1->SetText(QStringLiteral("Маляр"));
       Form11->Edit3->SetText(QStringLiteral("4"));
       Form11->Edit6->SetText(QStringLiteral("3"));
     },
     [] { return Form11->Button1; }, "select state from mnf_app.app_spec where id = 1", "2;", "3;"},
  };
  CheckAll(Writes);
}

// A crew member added in the editor and not shared out goes again when the
// editor closes: that delete too, with the link cut before and after its
// COMMIT.
TEST_F(EveryWrite, UnsharedCrewGoesWhenTheEditorCloses)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into accounts_dep.smena(id, data, smena, i_id, o_id, w_id, cena, kol_vo, id_doc_item) values "
          "(40, '2025-05-02', 1, 110, 31, 1, 5, 10, 9)");
  ThroughRelay();
  const char* const Members = "select count(*) from accounts_dep.person_temp where id_smena = 40";
  std::set<std::string> Writes;
  bool CutBefore = false, CutAfter = false;
  for (const bool AtCommit : {false, true}) {
    SCOPED_TRACE(AtCommit ? "cut after the COMMIT" : "cut after the statement");
    Boxes.clear();
    Form11->SetTag(0);
    Form11->RecordId = 40;
    Form11->Button7->SetEnabled(true);
    Form11->fio_smena_gds->Close();
    Form11->fio_smena_gds->Parameters()->ParamByName(QStringLiteral("s_id"))->SetValue(40);
    Form11->fio_smena_gds->Open();
    WhenActive(Form11, [&] {
      WhenActive(Form5, [] {
        ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), 1, {}));
        Form5->Button2->Click();
      });
      Form11->Button7->Click();
      ASSERT_EQ(Query(Members), "1;");
      if (AtCommit) {
        Relay.CutAtNextCommit();
        Census().CaseWrites = &Writes;
      } else {
        Relay.CutAfterStatement("and id_smena =");
      }
      // Closed as the title bar's button closes it.
      Form11->Close();
    });
    // What the closing throws leaves the modal loop to the button that
    // opened the editor, and from there reaches the application's handler.
    try {
      Form11->ShowModal();
    } catch (...) {
      Application->HandleException(Form45);
    }
    Census().CaseWrites = nullptr;
    (AtCommit ? CutAfter : CutBefore) = Relay.Cut();
    EXPECT_TRUE(Relay.Cut());
    EXPECT_EQ(Query(Members), AtCommit ? "0;" : "1;");
    const std::vector<TMessageBoxRequest> Shown = Told();
    ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
    EXPECT_EQ(Std(Shown[0].Caption), AtCommit ? "Внимание" : "Ошибка");
    EXPECT_NE(Std(Shown[0].Text).find(AtCommit ? "записано ли, узнать не удалось" : "введённые данные не записаны"),
              std::string::npos)
      << Std(Shown[0].Text);
    Db.Exec("delete from accounts_dep.person_temp");
  }
  if (CutBefore && CutAfter)
    Census().Cut.insert(Writes.begin(), Writes.end());
}

// The main window's commands: the version stamp a newer build writes, the
// time sheet rebuilt, the clean-out of the documents.
TEST_F(EveryWrite, MainWindowCommands)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("update ver set d = 20240101, t = 100");
    Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time) values "
            "('2025-05-02', 1, 110, 31, 1, 5, 10, 7)");
  }
  SetBuildStampText(QStringLiteral("Mar  5 2024"), QStringLiteral("10:00:00"));
  std::vector<TFormWrite> Writes = {
    {"Версия программы: отметка новой сборки", "app/Unit1.cpp", {}, {}, {}, {}, "select d from ver", "20240101;",
     "20240305;", {}, 0, [] { CheckBuildVersion(); }, "stamp_version"},
    {"Табель: пересчитан", "app/reports/Unit19.cpp", {},
     [] {
       Form19->ComboBox1->SetItemIndex(4);
       Form19->ComboBox2->SetItemIndex(Form19->ComboBox2->Items()->IndexOf(QStringLiteral("2025")));
       Form19->ComboBox1Change(Form19->ComboBox1);
     },
     {}, {}, "select count(*) from accounts_dep.h_tabel where month = 5 and year = 2025", "0;", "1;", {}, 0,
     [] { Form19->Button1Click(Form19->Button1); }},
    {"Очистить базу", "app/Unit1.cpp", {}, [] { SignedInUser.Rights.CleanOut = true; }, {}, {},
     "select count(*) from stk_stocks.stock_in", "3;", "0;", {}, 0, [] { Form1->N28Click(Form1->N28); },
     "clean_out"},
  };
  CheckAll(Writes);
  SignedInUser.Rights.CleanOut = false;
}

}  // namespace
