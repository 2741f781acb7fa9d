// RowAsReadTest.cpp: every book's edit dialog against a second user on a
// connection of its own: a row changed or deleted while the dialog is open
// is not overwritten, the save is refused with a message and what was typed
// stays; without interference the save writes the row once.
#include "tests/app/BooksTestSupport.h"

#include "app/Project1.h"
#include "app/RowAsRead.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "app/documents/Unit38.h"
#include "app/documents/Unit62.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <QAbstractButton>
#include <QDate>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <optional>

#include <thread>

namespace {

using namespace apptest;

// One book: the list and its editor, the row the other user works on (id
// 9001), the box typed into and the column it writes, and a column the
// other user changes meanwhile.
struct BookCase {
  const char* Name;
  const char* Login;
  const char* ListForm;
  const char* EditorForm;
  const char* DataSet;
  const char* Box;
  const char* Table;
  const char* Column;
  const char* Seed;
  const char* OtherChange;   // SET clause of the other user's UPDATE
  // What is typed in each round (a date box takes "yyyy-mm-dd").
  const char* Typed[3] = {"Мой вариант", "Мой вариант 2", "Мой вариант 3"};
  // Where the list needs more than its dataset opened (a document's lines),
  // and where its dialog opens otherwise than by "Изменить".
  void (*Prepare)() = nullptr;
  void (*Open)() = nullptr;
  const char* Save = "Записать";
};

const BookCase Books[] = {
  {"departments", "tehnolog", "Form30", "Form31", "department", "Edit1", "cmn_department.department", "s_caption",
   "insert into cmn_department.department(id, s_caption, s_description, id_parent, type, s_type) "
   "values (9001, 'Тестовый участок', 'старое', 1, 2, 'Склад сырья')",
   "s_description = 'изменено другим'"},
  {"staff positions", "tehnolog", "Form26", "Form27", "staffpos", "Edit1", "hrms_staffpos.staffpos", "s_caption",
   "insert into hrms_staffpos.staffpos(id, s_caption, s_description, id_department, d_begin) "
   "values (9001, 'Тестовая должность', 'старое', 1, '2020-01-01')",
   "id_department = 2"},
  {"contractors", "tehnolog", "Form34", "Form14", "jur_person", "Edit2", "cmn_contractor.jur_person", "s_caption",
   "insert into cmn_contractor.jur_person(id, s_caption, s_full_caption, s_ogrn, s_inn) "
   "values (9001, 'Метизы', 'ООО \"Метизы Урала\"', '1027700132195', '6672123456')",
   "s_inn = '9999999999', s_full_caption = 'ООО \"Метизы Урала\" (изм. B)'"},
  {"workers", "tehnolog", "Form5", "Form2", "workers", "Edit1", "cmn_contractor.person", "s_second_name",
   "insert into cmn_contractor.person(id, s_caption, s_second_name, s_first_name, s_third_name, id_staffpos, "
   "id_department, id_role, b_employee) values (9001, 'Тестов Тест Тестович', 'Тестов', 'Тест', 'Тестович', "
   "1, 1, 1, true)",
   "id_staffpos = 2"},
  {"item kinds", "tehnolog", "Form28", "Form29", "nomenclature", "Edit1", "cmn_inventory_items.nomenclature",
   "s_caption", "insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (9001, 'Тестовый вид', 4)",
   "id_department = 1"},
  {"operation types", "tehnolog", "Form8", "Form9", "operation_type", "Edit1", "mnf_operation.operation_type",
   "s_caption", "insert into mnf_operation.operation_type(id, s_caption, s_description) values (9001, 'ТЕСТ', 'старое')",
   "s_description = 'изменено другим'"},
  {"roles", "master", "Form35", "Form58", "role", "Edit2", "adm_role.roles", "s_caption",
   "insert into adm_role.roles(id, s_name, s_caption, d_begin, d_end, b_active) "
   "values (9001, 'tester', 'Тестер', '2020-01-01', NULL, true)",
   "b_active = false"},
  {"stock items", "tehnolog", "Form3", "Form7", "inventory_items", "Edit1", "cmn_inventory_items.inventory_items",
   "marka",
   "insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, id_msm, massa, massa_kg, width, "
   "thick, ral, ral_cons, cost_price) values (9001, 'Тестовая марка', 1, 0, 1, 0.125, 2.5, 1250, 1.5, true, 0.05, 10)",
   "thick = 2.5"},
  // The route dialog saves its header after a question, and closes.
  {"process route header", "tehnolog", "Form4", "Form33", "proc_tech", "Edit3", "mnf_proc_tech.proc_tech",
   "s_caption", "insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) "
   "values (9001, 'Тестовый ТП', 10, 2)",
   "id_gds = 3", {"ТП 1", "ТП 2", "ТП 3"}, nullptr, nullptr, "Сохранить и выйти"},
  // The document headers: the request's and the purchase's dates.
  {"production request header", "econom", "Form41", "Form43", "app_doc", "DateTimePicker1", "mnf_app.app_doc",
   "d_mnf",
   "insert into mnf_app.app_doc(id, d_date, id_jur_person, id_person, d_mnf, d_out, id_app_doc) "
   "values (9001, '2025-01-10', 1, 1, '2025-02-01', '2025-03-01', 0)",
   "d_out = '2025-04-01'", {"2031-01-01", "2031-01-02", "2031-01-03"}},
  {"purchase request header", "econom", "Form60", "Form61", "purchase_doc", "DateTimePicker1",
   "stk_purchase.purchase_doc", "d_in",
   "insert into stk_purchase.purchase_doc(id, d_date, id_jur_person, id_person, d_in) "
   "values (9001, '2025-01-10', 1, 1, '2025-02-01')",
   "id_jur_person = 2", {"2031-01-01", "2031-01-02", "2031-01-03"}},
  {"receipt order header", "kladov", "Form37", "Form39", "stock_in", "Edit2", "stk_stocks.stock_in",
   "id_accomp_doc",
   "insert into stk_stocks.stock_in(id, id_jur_pers, date_in, d_datetime, id_department, id_accomp_doc) "
   "values (9001, 1, '2025-01-15', '2025-01-15', 4, 'ТН-1')",
   "date_in = '2025-01-20'", {"ТН-7", "ТН-8", "ТН-9"}},
  {"receipt order line", "kladov", "Form38", "Form40", "spec_in", "Edit3", "stk_stocks.spec_in", "cnt_gds",
   "insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept) "
   "values (9001, 1, 1, 1, 5, 10, false)",
   "price = 99", {"7", "8", "9"},
   [] {
     Form38->OrderId = 1;
     Form38->spec_in->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(1);
   },
   [] { Form38->Button2Click(nullptr); }},   // its buttons are shown by the order's list
  {"purchase line price", "econom", "Form62", "Form66", "purchase_spec", "Edit1", "stk_purchase.purchase_spec",
   "gds_price",
   "insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, cnt, gds_price, state) "
   "values (9001, 1, 1, 3, 10, 0)",
   "state = 1", {"11", "12", "13"},   // put to buying meanwhile
   [] {
     Form62->PurchaseDocId = 1;
     Form62->purchase_spec->Parameters()->ParamByName(QStringLiteral("id_purchase_doc"))->SetValue(1);
   },
   [] {
     bool Handled = false;
     Form62->DBGridEh1Columns3CellButtons0Click(nullptr, Handled);
   }},
};

enum class TOther { None, Change, Delete };

class BookDialogs : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    static bool Registered = false;
    if (!Registered) {
      RegisterItemCaller();
      Registered = true;
    }
    LoadDemoData();
    StartClient();
  }

  static TCustomForm* Form(const char* Name) { return dynamic_cast<TCustomForm*>(FormObject(Name)); }
  static TButton* Captioned(TComponent* Owner, const char* Caption)
  {
    for (Integer I = 0; I < Owner->ComponentCount(); ++I)
      if (auto* B = dynamic_cast<TButton*>(Owner->Components(I)); B && B->Visible() && B->Caption() == QString::fromUtf8(Caption))
        return B;
    return nullptr;
  }
  // The boxes shown besides the route dialog's own question before a save.
  std::vector<TMessageBoxRequest> Told() const
  {
    std::vector<TMessageBoxRequest> Found;
    for (const TMessageBoxRequest& R : Boxes)
      if (R.Text != SaveQuestion)
        Found.push_back(R);
    return Found;
  }
  static inline const String SaveQuestion = QStringLiteral("Сохранить изменения?");

  static std::string Stored(const BookCase& B, const std::string& Column)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar("select coalesce(" + Column + "::text, '<null>') from " + B.Table + " where id = 9001")
      .value_or("<none>");
  }
  static std::string Version(const BookCase& B)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar(std::string("select xmin::text from ") + B.Table + " where id = 9001").value_or("<none>");
  }

  // Types into a text box, or sets a date box to "yyyy-mm-dd".
  static void Type(TComponent* Box, const char* Typed)
  {
    if (auto* Edit = dynamic_cast<TEdit*>(Box)) {
      Edit->SetText(QString::fromUtf8(Typed));
      return;
    }
    const QDate D = QDate::fromString(QString::fromLatin1(Typed), Qt::ISODate);
    dynamic_cast<TDateTimePicker*>(Box)->SetDateTime(EncodeDate(D.year(), D.month(), D.day()));
  }
  static std::string Shown_(TComponent* Box)
  {
    if (auto* Edit = dynamic_cast<TEdit*>(Box))
      return Std(Edit->Text());
    return Std(FormatDateTime(QStringLiteral("yyyy-mm-dd"), dynamic_cast<TDateTimePicker*>(Box)->DateTime()));
  }

  struct Outcome {
    bool StillOpen = false;
    std::string BoxText;
  };

  // Opens the row in the book's editor as the menu's list does, lets the
  // other user act, types Typed into the box and presses "Записать".
  Outcome Edit(const BookCase& B, TOther Other, const char* Typed)
  {
    TCustomForm* List = Form(B.ListForm);
    TCustomForm* Editor = Form(B.EditorForm);
    TComponent* Named = DataModule6->FindComponent(QString::fromLatin1(B.DataSet));
    if (!Named && List)
      Named = List->FindComponent(QString::fromLatin1(B.DataSet));
    auto* Data = dynamic_cast<TDataSet*>(Named);
    Outcome Result;
    if (!List || !Editor || !Data) {
      ADD_FAILURE() << "no form or list";
      return Result;
    }
    List->SetTag(0);
    if (B.Prepare)
      B.Prepare();
    Data->Close();
    Data->Open();
    if (!Data->Locate(QStringLiteral("id"), 9001, {})) {
      ADD_FAILURE() << "row 9001 not listed";
      return Result;
    }
    TButton* Change = Captioned(List, "Изменить");
    if (!Change && !B.Open) {
      ADD_FAILURE() << "no \"Изменить\"";
      return Result;
    }
    TComponent* Box = Editor->FindComponent(QString::fromLatin1(B.Box));
    bool Shown = false;
    WhenActive(Editor, [&] {
      Shown = Editor->Showing();
      testsupport::OdbcSession Db;
      if (Other == TOther::Change)
        Db.Exec(std::string("update ") + B.Table + " set " + B.OtherChange + " where id = 9001");
      else if (Other == TOther::Delete)
        Db.Exec(std::string("delete from ") + B.Table + " where id = 9001");
      Type(Box, Typed);
      Captioned(Editor, B.Save)->Click();
      // Closed by the save: the modal loop ends once this returns.
      Result.StillOpen = Editor->Showing() && Editor->ModalResult() == mrNone;
      Result.BoxText = Shown_(Box);
      if (Result.StillOpen)
        Editor->Close();
    });
    if (B.Open)
      B.Open();
    else
      Change->Click();
    EXPECT_TRUE(Shown) << "the editor was shown";
    Data->Close();
    return Result;
  }
};

TEST_F(BookDialogs, EveryBookDialogRefusesToOverwriteAnotherUsersChange)
{
  for (const BookCase& B : Books) {
    SCOPED_TRACE(B.Name);
    ConnectAs(B.Login);
    testsupport::OdbcSession Db;
    Db.Exec(B.Seed);
    const std::string Before = Stored(B, B.Column);

    // Changed meanwhile, "Нет": nothing written, the dialog and the typed
    // text stay, the other user's change stays.
    Boxes.clear();
    Answer = [](const TMessageBoxRequest& R) { return R.Text == SaveQuestion ? IDYES : IDNO; };
    Outcome O = Edit(B, TOther::Change, B.Typed[0]);
    EXPECT_TRUE(O.StillOpen);
    EXPECT_EQ(O.BoxText, B.Typed[0]);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_NE(Std(Told()[0].Text).find("изменил эту запись"), std::string::npos) << Std(Told()[0].Text);
    EXPECT_EQ(Std(Told()[0].Caption), "Внимание");
    EXPECT_EQ(Stored(B, B.Column), Before) << "nothing of the typed value written";

    // Deleted meanwhile: refused, nothing written anywhere, values kept.
    Boxes.clear();
    O = Edit(B, TOther::Delete, B.Typed[1]);
    EXPECT_TRUE(O.StillOpen);
    EXPECT_EQ(O.BoxText, B.Typed[1]);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_NE(Std(Told()[0].Text).find("удалил эту запись"), std::string::npos) << Std(Told()[0].Text);
    EXPECT_EQ(Stored(B, B.Column), "<none>");

    // Undisturbed: written once, no question, the dialog closes.
    Db.Exec(B.Seed);
    Boxes.clear();
    const std::string Seeded = Version(B);
    O = Edit(B, TOther::None, B.Typed[2]);
    EXPECT_FALSE(O.StillOpen);
    EXPECT_TRUE(Told().empty()) << (Told().empty() ? "" : Std(Told()[0].Text));
    EXPECT_EQ(Stored(B, B.Column), B.Typed[2]);
    EXPECT_NE(Version(B), Seeded);
    Db.Exec(std::string("delete from ") + B.Table + " where id = 9001");
  }
}

// Told of the other change, the user may write over it knowingly; that
// write goes over the row as it is then.
TEST_F(BookDialogs, ChosenOverwriteWritesTheTypedValues)
{
  const BookCase& B = Books[2];
  ConnectAs(B.Login);
  testsupport::OdbcSession Db;
  Db.Exec(B.Seed);
  Answer = [](const TMessageBoxRequest&) { return IDYES; };
  const Outcome O = Edit(B, TOther::Change, "Metizy Urala");
  EXPECT_FALSE(O.StillOpen);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Stored(B, "s_caption"), "Metizy Urala");
}

// The data layer's refusals as the user meets them: a list's own post or
// delete, or a statement, refused, goes to the program's handler and is
// told in Russian (the server's own words only as a detail).
TEST_F(BookDialogs, DataLayerRefusalsAreToldInRussian)
{
  ConnectAs("tehnolog");
  testsupport::OdbcSession Db;
  Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (9001, 'Участок', 1, 2)");
  // The test's own list and statements, no form's writes.
  const TTestsOwnWrites Own;
  TADOTable Table(nullptr);
  Table.SetConnection(DataModule6->ADO_DB);
  Table.SetTableName(QStringLiteral("cmn_department.department"));
  auto Caption = [&] { return Table.FieldByName(QStringLiteral("s_caption")); };
  auto Stand = [&] {
    Table.Close();
    Table.Open();
    ASSERT_TRUE(Table.Locate(QStringLiteral("id"), 9001, {}));
  };
  struct Case {
    const char* Name;
    std::function<void()> Act;
    const char* Told;
  };
  const Case Cases[] = {
    {"row gone",
     [&] {
       Stand();
       Db.Exec("delete from cmn_department.department where id = 9001");
       Table.Edit();
       Caption()->SetAsString(QStringLiteral("Мой"));
       Table.Post();
     },
     "удалил эту запись"},
    {"row changed",
     [&] {
       Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (9001, 'Участок', 1, 2) "
               "on conflict do nothing");
       Stand();
       Db.Exec("update cmn_department.department set s_caption = 'Чужой' where id = 9001");
       Table.Edit();
       Caption()->SetAsString(QStringLiteral("Мой"));
       Table.Post();
     },
     "изменил эту запись"},
    {"row changed, deleted",
     [&] {
       Stand();
       Db.Exec("update cmn_department.department set s_description = 'Чужое' where id = 9001");
       Table.Delete();
     },
     "изменил эту запись"},
    {"key repeated",
     [&] {
       // A worker's row of a month's time sheet, twice: no group writes a key.
       const String Insert = QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year) "
                                            "select min(id), 1, 1, 2099 from cmn_contractor.person");
       ExecuteCommand(Insert);
       ExecuteCommand(Insert);
     },
     "такая запись уже есть"},
    {"value too long",
     [&] {
       ExecuteCommand(QStringLiteral("update cmn_department.department set s_caption = :v where id = 9001"),
                      {{"v", String(600, u'Ж')}});
     },
     "длиннее, чем вмещает поле"},
    // A write meant for one row that met none, or more: undone, told.
    {"no row met",
     [&] { ExecuteCommand(QStringLiteral("update cmn_department.department set s_caption = 'x' where id = 9002")); },
     "записало строк: 0"},
    {"more rows met",
     [&] {
       Db.Exec("insert into cmn_department.department(id, s_caption, id_parent, type) values (9003, 'Второй', 1, 2)");
       ExecuteCommand(
         QStringLiteral("update cmn_department.department set s_description = 'Всем' where id in (9001, 9003)"));
     },
     "записало строк: 2"},
    {"connection lost",
     [&] {
       const std::string Pid = std::to_string(ExecuteScalar(QStringLiteral("select pg_backend_pid()")).AsInteger());
       Db.Exec("select pg_terminate_backend(" + Pid + ")");
       for (int I = 0; I < 100 && Db.Scalar("select count(*) from pg_stat_activity where pid = " + Pid) != "0"; ++I)
         QThread::msleep(50);
       ExecuteCommand(QStringLiteral("update cmn_department.department set s_caption = 'x' where id = 9001"));
     },
     "Нет связи с сервером"},
  };
  Answer = [](const TMessageBoxRequest&) { return IDNO; };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Boxes.clear();
    try {
      C.Act();
      ADD_FAILURE() << "not refused";
    } catch (Exception& E) {
      if (!dynamic_cast<EAbort*>(&E))
        ShowAppException(nullptr, E);
    }
    if (Table.State() != dsBrowse)
      Table.Cancel();
    ASSERT_EQ(Boxes.size(), 1u);
    const std::string Text = Std(Boxes[0].Text);
    EXPECT_NE(Text.find(C.Told), std::string::npos) << Text;
    // Russian throughout: a capital first, and no Latin word before the
    // server's own words, which come only as a detail, but in the names
    // the message quotes: the action's «…» and the data source's own.
    String Own = Boxes[0].Text.section(QStringLiteral("Подробности:"), 0, 0);
    Own.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
    Own.remove(ConnectionTargetText(ConnectionTargetOf(DataModule6->ADO_DB->ConnectionString())));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[А-ЯЁ]")).match(Own).hasMatch()) << Text;
    EXPECT_FALSE(QRegularExpression(QStringLiteral("[A-Za-z]")).match(Own).hasMatch()) << Text;
    EXPECT_GE(Own.count(QRegularExpression(QStringLiteral("[А-Яа-яЁё]+"))), 5) << Text;
  }
  Db.Exec("delete from accounts_dep.h_tabel where year = 2099");
  EXPECT_EQ(Db.Scalar("select s_caption || '|' || coalesce(s_description, '') from cmn_department.department "
                      "where id = 9001"),
            "Чужой|Чужое");
}

// Each way the server stops a write, provoked on the server while a list
// deletes a row (the contractors' or the purchase requests', which locks
// the request's lines too; another session holds a row where the stop
// needs a wait): told once in Russian, with what was written (nothing),
// and the row kept.
TEST_F(BookDialogs, EveryServerStopOfAWriteIsToldWithWhatWasWritten)
{
  ConnectAs("tehnolog");
  testsupport::OdbcSession Db;
  Db.Exec(Books[2].Seed);
  Db.Exec("insert into stk_purchase.purchase_doc(id, d_date, id_jur_person, id_person, d_in) "
          "values (9101, '2025-01-10', 1, 1, '2025-02-01')");
  Db.Exec("insert into stk_purchase.purchase_spec(id, id_purchase_doc, id_gds, cnt, gds_price, state) "
          "values (9201, 9101, 1, 3, 10, 0)");
  struct TList {
    const char* Form;
    const char* DataSet;
    const char* Count;
  };
  const TList Contractor{"Form34", "jur_person", "select count(*) from cmn_contractor.jur_person where id = 9001"};
  const TList Purchase{"Form60", "purchase_doc", "select count(*) from stk_purchase.purchase_spec where id = 9201"};
  const char* const HoldContractor = "select 1 from cmn_contractor.jur_person where id = 9001 for update";
  struct Case {
    const char* Name;
    const TList& List;
    const char* Session;   // the client's session setting for the case
    const char* Hold;      // what the other session holds meanwhile
    const char* Then;      // what it does 0.4 s into the client's wait ("<pid>": the client's)
    const char* Told;
    const char* Written = "ничего не записано";
  };
  const Case Cases[] = {
    {"statement timeout", Contractor, "set statement_timeout = 400", HoldContractor, nullptr,
     "дольше, чем сервер ждёт одну команду"},
    {"cancelled", Contractor, nullptr, HoldContractor, "select pg_cancel_backend(<pid>)", "отменили"},
    {"lock timeout", Contractor, "set lock_timeout = 400", HoldContractor, nullptr, "занял другой пользователь"},
    {"serialization failure", Contractor,
     "set session characteristics as transaction isolation level repeatable read",
     "update cmn_contractor.jur_person set s_inn = s_inn where id = 9001", "commit",
     "в это же время менял другой пользователь"},
    {"deadlock", Purchase, nullptr, "select 1 from stk_purchase.purchase_spec where id = 9201 for update",
     "select 1 from stk_purchase.purchase_doc where id = 9101 for update", "ждали друг друга"},
    {"row named elsewhere", Contractor, nullptr, nullptr, nullptr, "запись связана с другими записями"},
    // Last: the client connects again only at its next action.
    {"connection ended", Contractor, nullptr, HoldContractor, "select pg_terminate_backend(<pid>)",
     "Нет связи с сервером", "введённые данные не записаны"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCustomForm* List = Form(C.List.Form);
    ASSERT_NE(List, nullptr);
    TComponent* Named = DataModule6->FindComponent(QString::fromLatin1(C.List.DataSet));
    auto* Data = dynamic_cast<TDataSet*>(Named ? Named : List->FindComponent(QString::fromLatin1(C.List.DataSet)));
    ASSERT_NE(Data, nullptr);
    const bool Named9001 = C.Name == std::string("row named elsewhere");
    Db.Exec(std::string("update stk_purchase.purchase_doc set id_jur_person = ") + (Named9001 ? "9001" : "1") +
            " where id = 9101");
    std::string Pid;
    {
      const TTestsOwnWrites Own;
      Pid = std::to_string(ExecuteScalar(QStringLiteral("select pg_backend_pid()")).AsInteger());
      if (C.Session)
        ExecuteCommand(QString::fromUtf8(C.Session));
    }
    testsupport::OdbcSession Other;
    if (C.Hold) {
      Other.Exec("begin");
      Other.Exec(C.Hold);
    }
    Boxes.clear();
    Answer = [](const TMessageBoxRequest& R) {
      return Std(R.Text).find("изменил") != std::string::npos ? IDNO : IDYES;
    };
    Data->Close();
    Data->Open();
    std::thread Meanwhile;
    WhenActive(List, [&] {
      ASSERT_TRUE(Data->Locate(QStringLiteral("id"), C.List.Form == std::string("Form60") ? 9101 : 9001, {}));
      if (C.Then)
        Meanwhile = std::thread([&] {
          // The user's action waits on the held row first: after a fixed
          // pause a slow client (a sanitized one) began waiting only after
          // this session, and the deadlock took this session instead.
          const std::string Waits = "select 1 from pg_locks where not granted and pid = " + Pid;
          for (QDeadlineTimer Deadline(60000); Other.Rows(Waits).empty() && !Deadline.hasExpired();)
            QThread::msleep(20);
          std::string Then = C.Then;
          if (const auto At = Then.find("<pid>"); At != std::string::npos)
            Then.replace(At, 5, Pid);
          try {
            Other.Exec(Then);
          } catch (const std::exception& E) {
            ADD_FAILURE() << "the other session: " << E.what();
          }
        });
      // As the user's click: what it throws reaches the program's handler.
      qobject_cast<QAbstractButton*>(Captioned(List, "Удалить")->Widget())->click();
      if (Meanwhile.joinable())
        Meanwhile.join();
      List->Close();
    });
    List->ShowModal();
    if (Meanwhile.joinable())
      Meanwhile.join();
    if (C.Hold)
      Other.Exec("rollback");
    if (C.Session) {
      const TTestsOwnWrites Own;
      for (const char* Reset : {"reset statement_timeout", "reset lock_timeout",
                                "set session characteristics as transaction isolation level read committed"})
        ExecuteCommand(QString::fromLatin1(Reset));
    }
    EXPECT_EQ(Db.Scalar(C.List.Count), "1");
    std::vector<TMessageBoxRequest> Shown;
    for (const TMessageBoxRequest& R : Boxes)
      if ((R.Flags & MB_YESNO) != MB_YESNO)
        Shown.push_back(R);
    ASSERT_EQ(Shown.size(), 1u) << (Boxes.empty() ? std::string() : Std(Boxes.back().Text));
    const std::string Text = Std(Shown[0].Text);
    EXPECT_EQ(Std(Shown[0].Caption), "Ошибка");
    EXPECT_NE(Text.find(C.Told), std::string::npos) << Text;
    EXPECT_NE(Text.find(C.Written), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Программа или сервер базы данных сообщили об ошибке"), std::string::npos) << Text;
    String Own = Shown[0].Text.section(QStringLiteral("Подробности:"), 0, 0);
    Own.remove(QRegularExpression(QStringLiteral("«[^»]*»")));
    Own.remove(ConnectionTargetText(ConnectionTargetOf(DataModule6->ADO_DB->ConnectionString())));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("[A-Za-z]")).match(Own).hasMatch()) << Text;
  }
}

// A delete the statement's own condition refused (the line posted by
// another user meanwhile): the box says the list was read again only when
// the list behind it shows the line as the server has it.
TEST_F(BookDialogs, RefusedDeleteSaysTheListWasReadOnlyOnceItWas)
{
  ConnectAs("kladov");
  testsupport::OdbcSession Db;
  Db.Exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price, accept) "
          "values (9001, 1, 1, 1, 5, 10, false)");
  Form38->OrderId = 1;
  TADOQuery* Lines = Form38->spec_in;
  Lines->Parameters()->ParamByName(QStringLiteral("id_stock_in"))->SetValue(1);
  Lines->Close();
  Lines->Open();
  std::optional<bool> PostedAtBox;
  Answer = [&](const TMessageBoxRequest& R) {
    if ((R.Flags & MB_YESNO) == MB_YESNO)
      return IDYES;
    const String Posted = Lines->Active() ? VarToStr(Lines->Lookup(QStringLiteral("id"), 9001, QStringLiteral("accept")))
                                          : String();
    PostedAtBox = Posted == QStringLiteral("1") || Posted.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return IDOK;
  };
  Boxes.clear();
  WhenActive(Form38, [&] {
    ASSERT_TRUE(Lines->Locate(QStringLiteral("id"), 9001, {}));
    Db.Exec("update stk_stocks.spec_in set accept = true where id = 9001");
    Captioned(Form38, "Удалить")->Click();
    Form38->Close();
  });
  Form38->ShowModal();
  EXPECT_EQ(Db.Scalar("select count(*) from stk_stocks.spec_in where id = 9001"), "1");
  ASSERT_TRUE(PostedAtBox.has_value()) << "no refusal told";
  const std::string Text = Std(Boxes.back().Text);
  EXPECT_NE(Text.find("принял её на склад"), std::string::npos) << Text;
  EXPECT_TRUE(*PostedAtBox) << "the list behind the box still shows the line not posted: " << Text;
  EXPECT_NE(Text.find("прочитан заново"), std::string::npos) << Text;
  Db.Exec("update stk_stocks.spec_in set accept = false where id = 9001");
}

TEST(RowAsReadValues, SameStoredValueComparesByValue)
{
  struct Case { Variant A, B; bool Same; };
  const Case Cases[] = {
    {Variant(5), Variant(Int64(5)), true},
    {Variant(1.5), Variant(QStringLiteral("1.5")), true},
    {Variant(1.5), Variant(QStringLiteral("1.50")), true},
    {Variant(1.5), Variant(2.5), false},
    {Variant(true), Variant(QStringLiteral("1")), true},
    {Variant(true), Variant(QStringLiteral("f")), false},
    {Variant(QStringLiteral("abc")), Variant(QStringLiteral("abc ")), false},
    {Variant(QStringLiteral("")), Null, false},
    {Null, Null, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(Std(VarToStr(C.A)) + " / " + Std(VarToStr(C.B)));
    EXPECT_EQ(SameStoredValue(C.A, C.B), C.Same);
  }
}

}  // namespace
