// ShiftSaveTest.cpp: the save of shift records on the fixture with stock in
// two warehouses, checked on the server step by step: new records with the
// time sheet, the line's and the operation's counters and the blank and
// paint taken off the warehouse rows the line was issued from; a change of
// hours and of worker recounting both workers' days; the last piece moving
// the line on and closing it; refusals and a statement the server refuses
// half way leave nothing written.
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit6.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit47.h"
#include "app/documents/Unit48.h"
#include "app/documents/Unit55.h"
#include "platform/data/ADODB.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;

// Product 110 (2 of sheet and 0.1 of paint a piece) in four pieces, its
// route cutting, bending, painting, reserved and issued: the sheet from
// warehouse 22 (stock row 2), the paint from warehouse 21 (stock row 3).
class ShiftSave : public DocumentsTest {
protected:
  // The shift log is kept by the ordinary users.
  const char* Login() const override { return "tehnolog"; }
  void SetUp() override
  {
    DocumentsTest::SetUp();
    {
      testsupport::OdbcSession Db;
      Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
              "values (2, 'Резчик', 90, 90, 90), (3, 'Маляр', 90, 90, 90)");
      Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (11, 'РЕЗКА'), (12, 'ГИБКА')");
      Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, id_proc_tech, orderby, price) values "
              "(31, 11, 1, 1, 1, 5), (32, 12, 1, 1, 2, 7), (33, 1, 0, 1, 3, 9)");
      AddLine(Db, 1, 1, 110, "4", 102);
    }
    ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 1).Outcome, TReserveOutcome::Reserved);
    const int Sheet = std::stoi(
      testsupport::OdbcSession().Scalar("select id from stk_stocks.spec_out where id_gds = 101").value_or("0"));
    ASSERT_TRUE(ChooseIssueWarehouse(DataModule6->ADO_DB, Sheet, 22).Written);
    ASSERT_TRUE(IssueToProduction(DataModule6->ADO_DB, Sheet).Written);
  }
  static int RouteRow(int Operation, int Line = 1)
  {
    return std::stoi(testsupport::OdbcSession()
                       .Scalar("select id from mnf_proc_tech.tp_operation where operation_id = " +
                               std::to_string(Operation) + " and app_spec_id = " + std::to_string(Line))
                       .value_or("0"));
  }
  // No shift record, crew share or time-sheet day; nothing done yet.
  static void NoRecordsYet()
  {
    testsupport::OdbcSession Db;
    Db.Exec("delete from accounts_dep.person_temp");
    Db.Exec("delete from accounts_dep.smena");
    Db.Exec("delete from accounts_dep.h_tabel");
    Db.Exec("update mnf_app.app_spec set done = 0 where id = 1");
    Db.Exec("update mnf_proc_tech.tp_operation set done = 0");
  }
  static TShiftRecord NewRecord(int Worker, int Operation, int Pieces, int Hours, int Line = 1)
  {
    TShiftRecord R;
    R.WorkerId = Worker;
    R.ItemId = 110;
    R.RequestId = 1;
    R.RequestLineId = Line;
    R.RouteOperationId = RouteRow(Operation, Line);
    // The route operation's piece price, as the form reads it.
    R.Price = Currency(std::stod(testsupport::OdbcSession()
                                   .Scalar("select price from mnf_operation.operation where id = " +
                                           std::to_string(Operation))
                                   .value_or("0")));
    R.Quantity = Currency(Pieces);
    R.Hours = Hours;
    R.Day = EncodeDate(2025, 3, 10);
    R.ShiftNo = 2;
    return R;
  }
  static std::string Records()
  {
    return Query("select w_id, o_id, kol_vo::float8, time, data, smena, cena::float8, ok, id_gds_use "
                 "from accounts_dep.smena order by id");
  }
  static std::string TimeSheet()
  {
    return Query("select w_id, smena, month, year, d10, d1+d2+d3+d4+d5+d6+d7+d8+d9+d11+d12+d13+d14+d15+d16+d17+"
                 "d18+d19+d20+d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31 from accounts_dep.h_tabel order by w_id");
  }
  static std::string Line()
  {
    return Query("select done::float8, state from mnf_app.app_spec where id = 1");
  }
  static std::string Done()
  {
    return Query("select operation_id, done::float8 from mnf_proc_tech.tp_operation order by orderby");
  }
  static std::string Stock()
  {
    return Query("select id, count::float8, reserve::float8 from stk_stocks.stock order by id");
  }
};

const char* const StockAtStart = "1,30,5;2,10,8;3,4,0.4;4,1,1;5,5,0;";

// Each step saves through the server routine and the books are read after
// it, in order: the same worker twice a day, a change of hours, a change of
// worker, the operation's last piece, the route's last operation.
TEST_F(ShiftSave, RecordsKeepTheBooksInStep)
{
  ASSERT_EQ(Stock(), StockAtStart);
  struct Step {
    const char* What;
    int Record;          // 0: new; otherwise the record (in order of entry) changed
    int Worker, Operation, Pieces, Hours;
    const char* Records;
    const char* TimeSheet;
    const char* Line;
    const char* Done;
    const char* Stock;
  };
  const Step Steps[] = {
    {"three of four cut: the sheet leaves warehouse 22's row", 0, 2, 31, 3, 5,
     "2,31,3,5,2025-03-10,2,5,no,101;", "2,2,3,2025,5,0;", "3,2;", "31,3;32,0;33,0;",
     "1,30,5;2,4,2;3,4,0.4;4,1,1;5,5,0;"},
    {"the last piece cut: the line counts bending from zero", 0, 2, 31, 1, 3,
     "2,31,3,5,2025-03-10,2,5,no,101;2,31,1,3,2025-03-10,2,5,no,101;", "2,2,3,2025,8,0;", "0,2;",
     "31,4;32,0;33,0;", "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;"},
    {"fewer hours on the first record", 1, 2, 0, 0, 2,
     "2,31,3,2,2025-03-10,2,5,no,101;2,31,1,3,2025-03-10,2,5,no,101;", "2,2,3,2025,5,0;", "0,2;",
     "31,4;32,0;33,0;", "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;"},
    {"the second record's worker changed: both days recounted", 2, 3, 0, 0, 3,
     "2,31,3,2,2025-03-10,2,5,no,101;3,31,1,3,2025-03-10,2,5,no,101;", "2,2,3,2025,2,0;3,2,3,2025,3,0;", "0,2;",
     "31,4;32,0;33,0;", "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;"},
    {"all four bent: no stock moves", 0, 3, 32, 4, 1,
     "2,31,3,2,2025-03-10,2,5,no,101;3,31,1,3,2025-03-10,2,5,no,101;3,32,4,1,2025-03-10,2,7,no,101;",
     "2,2,3,2025,2,0;3,2,3,2025,4,0;", "0,2;", "31,4;32,4;33,0;", "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;"},
    {"all four painted: the paint leaves warehouse 21's row and the line is made", 0, 3, 33, 4, 4,
     "2,31,3,2,2025-03-10,2,5,no,101;3,31,1,3,2025-03-10,2,5,no,101;3,32,4,1,2025-03-10,2,7,no,101;"
     "3,33,4,4,2025-03-10,2,9,no,101;",
     "2,2,3,2025,2,0;3,2,3,2025,8,0;", "4,3;", "31,4;32,4;33,4;", "1,30,5;2,2,0;3,3.6,0;4,1,1;5,5,0;"},
  };
  std::vector<int> Saved;
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.What);
    TShiftRecord R = NewRecord(S.Worker, S.Operation, S.Pieces, S.Hours);
    if (S.Record) {
      R = TShiftRecord();
      R.RecordId = Saved[S.Record - 1];
      R.WorkerId = S.Worker;
      R.Hours = S.Hours;
    }
    const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
    ASSERT_TRUE(Run.Written) << Std(Run.Shown.Text);
    if (!S.Record) {
      EXPECT_GT(R.RecordId, 0);
      EXPECT_EQ(R.BlankItemId, 101);
      Saved.push_back(R.RecordId);
    }
    EXPECT_EQ(Records(), S.Records);
    EXPECT_EQ(TimeSheet(), S.TimeSheet);
    EXPECT_EQ(Line(), S.Line);
    EXPECT_EQ(Done(), S.Done);
    EXPECT_EQ(Stock(), S.Stock);
  }
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
}

// Thirteen pieces need 26 of sheet: 25 were reserved in warehouse 21 and 1
// in 22. Records take the sheet in that order, 24 and then 2 (1 from each
// row), and clearing the line's work gives the 26 back the same way.
TEST_F(ShiftSave, SplitIssueIsTakenRowByRow)
{
  {
    testsupport::OdbcSession Db;
    AddLine(Db, 2, 1, 110, "13", 102);
  }
  ASSERT_EQ(ReserveOnServer(DataModule6->ADO_DB, 2).Outcome, TReserveOutcome::Reserved);
  EXPECT_EQ(Query("select id_stock_out, cnt_gds::float8 from stk_stocks.spec_out where id_app_spec = 2 "
                  "and id_gds = 101 order by id"),
            "21,25;22,1;");
  const int Sheet = std::stoi(testsupport::OdbcSession()
                                .Scalar("select min(id) from stk_stocks.spec_out where id_app_spec = 2")
                                .value_or("0"));
  ASSERT_TRUE(IssueToProduction(DataModule6->ADO_DB, Sheet).Written);
  const char* const Sheets = "select id, count::float8, reserve::float8 from stk_stocks.stock where id in (1, 2) "
                             "order by id";
  EXPECT_EQ(Query(Sheets), "1,30,30;2,10,9;");
  TShiftRecord R = NewRecord(2, 31, 12, 8, 2);
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  EXPECT_EQ(Query(Sheets), "1,6,6;2,10,9;");
  R = NewRecord(3, 31, 1, 1, 2);
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  EXPECT_EQ(Query(Sheets), "1,5,5;2,9,8;");
  ASSERT_TRUE(ClearLineWork(DataModule6->ADO_DB, 2).Written);
  EXPECT_EQ(Query(Sheets), "1,30,30;2,10,9;");
}

// What the save refuses writes nothing and says why: more pieces than are
// left, an operation that is no longer the line's next one, a line no
// longer in production, a record whose products the warehouse has taken,
// and a record gone.
TEST_F(ShiftSave, RefusalsWriteNothing)
{
  struct Case {
    const char* What;
    std::function<void(TShiftRecord&)> Change;
    const char* Message;
  };
  const Case Cases[] = {
    {"five pieces of four", [](TShiftRecord& R) { R.Quantity = Currency(5); },
     "Количество изделий не может быть больше требуемого!"},
    {"bending before cutting", [](TShiftRecord& R) { R.RouteOperationId = RouteRow(32); },
     "Операция строки уже записана другим, пока окно было открыто: запись не сохранена. Выберите строку заново."},
    {"a line of another request state", [](TShiftRecord&) {
       testsupport::OdbcSession().Exec("update mnf_app.app_spec set state = 3 where id = 1");
     }, "Строка заявки уже не в производстве: запись не сохранена."},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TShiftRecord R = NewRecord(2, 31, 4, 8);
    C.Change(R);
    const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
    EXPECT_FALSE(Run.Written);
    EXPECT_EQ(Std(Run.Shown.Text), C.Message);
    EXPECT_EQ(R.RecordId, 0);
    EXPECT_EQ(Records(), "");
    EXPECT_EQ(TimeSheet(), "");
    EXPECT_EQ(Stock(), StockAtStart);
  }
  testsupport::OdbcSession().Exec("update mnf_app.app_spec set state = 2 where id = 1");
  TShiftRecord R = NewRecord(2, 31, 4, 8);
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  testsupport::OdbcSession().Exec("update accounts_dep.smena set ok = 'ok'");
  TShiftRecord Change;
  Change.RecordId = R.RecordId;
  Change.WorkerId = 3;
  Change.Hours = 1;
  TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, Change);
  EXPECT_EQ(Std(Run.Shown.Text), "Продукция по записи уже принята на склад: запись не изменена.");
  Change.RecordId = R.RecordId + 100;
  Run = SaveShiftRecord(DataModule6->ADO_DB, Change);
  EXPECT_EQ(Std(Run.Shown.Text), "Запись смены не найдена: её удалили.");
  EXPECT_EQ(Records(), "2,31,4,8,2025-03-10,2,5,ok,101;");
  EXPECT_EQ(TimeSheet(), "2,2,3,2025,8,0;");
}

// Another user's lock on a table the save writes (a clerk's DELETE right
// allows LOCK TABLE): the save waits no longer than the login's lock
// timeout, is told in Russian, writes nothing, and goes through once the
// lock is gone.
TEST_F(ShiftSave, LockHeldByAnotherUserIsToldAtTheTimeout)
{
  testsupport::OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
  Clerk.Exec("BEGIN");
  Clerk.Exec("LOCK TABLE mnf_app.app_spec IN ACCESS EXCLUSIVE MODE");
  TShiftRecord R = NewRecord(2, 31, 4, 8);
  const auto Start = std::chrono::steady_clock::now();
  const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
  const double Waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  EXPECT_FALSE(Run.Written);
  EXPECT_EQ(Std(Run.Shown.Text), "Запись смены не сохранена, ничего не записано.\n"
                                 "Сервер базы данных не принял это действие: данные, которые оно меняет или читает, "
                                 "занял другой пользователь дольше, чем сервер ждёт. Повторите действие позже.");
  EXPECT_GE(Waited, 4.5) << "the login's lock timeout is 5 s";
  EXPECT_LE(Waited, 7.0);
  EXPECT_EQ(R.RecordId, 0);
  Clerk.Exec("ROLLBACK");
  EXPECT_EQ(Records(), "");
  EXPECT_EQ(Stock(), StockAtStart);
  EXPECT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
}

// The mass of product 110 goes from 2 to 5 after its 8 of sheet were
// issued from warehouse 22: cutting all four takes the 8 issued, not 20, and
// no reserve goes below zero, so the free stock never passes the count.
// Clearing the work gives the same 8 back.
TEST_F(ShiftSave, ConsumptionChangedAfterTheIssueTakesOnlyWhatWasIssued)
{
  testsupport::OdbcSession().Exec("update cmn_inventory_items.inventory_items set massa = 5 where id = 110");
  TShiftRecord R = NewRecord(2, 31, 4, 8);
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  EXPECT_EQ(Stock(), "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;");
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock where reserve < 0 or reserve > count"), "0;");
  EXPECT_EQ(Query("select sum(count - reserve)::float8 from stk_stocks.stock where id_ii = 101"), "27;");
  ASSERT_TRUE(ClearLineWork(DataModule6->ADO_DB, 1).Written);
  EXPECT_EQ(Stock(), StockAtStart);
}

// Rejects above the pieces, a record of more than a day's hours, and hours
// that would make the worker's day longer than 24 with the other shifts,
// are refused naming the box; nothing is written.
TEST_F(ShiftSave, RejectsAndHoursAreChecked)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, kol_vo, time, id_doc, id_doc_item) "
            "values ('2025-03-10', 1, 110, 31, 2, 0, 20, 1, NULL)");
  }
  const std::string Before = Records();
  struct Case {
    const char* What;
    int Worker, Pieces, Defects, Hours;
    const char* Message;
  };
  const Case Cases[] = {
    {"ten rejects of two pieces", 3, 2, 10, 8, "В поле \"Брак\" не может быть больше, чем в поле \"Кол-во\"!"},
    {"thirty hours", 3, 2, 0, 30, "В поле \"Время\" не может быть больше 24 часов за день!"},
    {"five more hours after a shift of twenty", 2, 2, 0, 5,
     "В поле \"Время\" не может быть больше 24 часов за день!"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TShiftRecord R = NewRecord(C.Worker, 31, C.Pieces, C.Hours);
    R.Defects = C.Defects;
    const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
    EXPECT_FALSE(Run.Written);
    EXPECT_EQ(Std(Run.Shown.Text), C.Message);
    EXPECT_EQ(Records(), Before);
    EXPECT_EQ(Stock(), StockAtStart);
  }
  TShiftRecord R = NewRecord(2, 31, 2, 4);
  R.Defects = 2;
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written) << "all rejects and a 24-hour day are possible";
  TShiftRecord Change;
  Change.RecordId = R.RecordId;
  Change.WorkerId = 2;
  Change.Hours = 5;
  const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, Change);
  EXPECT_EQ(Std(Run.Shown.Text), "В поле \"Время\" не может быть больше 24 часов за день!");
  EXPECT_EQ(Query("select time from accounts_dep.smena where id = " + std::to_string(R.RecordId)), "4;");
}

// A record shared with a crew: a change of its hours reaches every share,
// and every member's day in the time sheet, in the same save.
TEST_F(ShiftSave, CrewTakesTheRecordsNewHours)
{
  TShiftRecord R = NewRecord(2, 31, 2, 8);
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  {
    testsupport::OdbcSession Db;
    Db.Exec("insert into accounts_dep.person_temp(id_smena, id_person) values (" + std::to_string(R.RecordId) +
            ", 3)");
    Db.Exec("select accounts_dep.divide_between_person(" + std::to_string(R.RecordId) + ")");
  }
  EXPECT_EQ(Query("select w_id, kol_vo::float8, time from accounts_dep.smena order by id"), "2,1,8;3,1,8;");
  TShiftRecord Change;
  Change.RecordId = R.RecordId;
  Change.WorkerId = 2;
  Change.Hours = 4;
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, Change).Written);
  EXPECT_EQ(Query("select w_id, kol_vo::float8, time from accounts_dep.smena order by id"), "2,1,4;3,1,4;");
  EXPECT_EQ(TimeSheet(), "2,2,3,2025,4,0;3,2,3,2025,4,0;");
}

// A change begun on the record as the list showed it (worker 2, 8 hours):
// another user's change of its worker or hours, or its deletion, meanwhile
// refuses the save and writes nothing; undisturbed, it is written once.
TEST_F(ShiftSave, ChangeIsNotWrittenOverAnotherUsersChange)
{
  struct Case { const char* What; const char* Meanwhile; const char* Told; const char* After; };
  const Case Cases[] = {
    {"hours changed", "update accounts_dep.smena set time = 6", "изменил эту запись смены", "2,6;"},
    {"worker changed", "update accounts_dep.smena set w_id = 3", "изменил эту запись смены", "3,8;"},
    {"deleted", "delete from accounts_dep.smena", "её удалили", ""},
    {"undisturbed", nullptr, nullptr, "2,4;"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    NoRecordsYet();
    TShiftRecord R = NewRecord(2, 31, 2, 8);
    ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
    if (C.Meanwhile)
      testsupport::OdbcSession().Exec(std::string(C.Meanwhile) + " where id = " + std::to_string(R.RecordId));
    TShiftRecord Change;
    Change.RecordId = R.RecordId;
    Change.WorkerId = 2;
    Change.Hours = 4;
    Change.CheckRead = true;
    Change.ReadWorkerId = 2;
    Change.ReadHours = 8;
    const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, Change);
    EXPECT_EQ(Run.Written, C.Told == nullptr);
    if (C.Told) {
      EXPECT_NE(Std(Run.Shown.Text).find(C.Told), std::string::npos) << Std(Run.Shown.Text);
    }
    EXPECT_EQ(Query("select w_id, time from accounts_dep.smena"), C.After);
  }
}

// The server refuses the operation's count after the record, its time
// sheet and the line's count were written: none of it stays, and the same
// record saves once the refusal is gone.
TEST_F(ShiftSave, RefusedStatementHalfWayLeavesNothingWritten)
{
  {
    testsupport::OdbcSession Db;
    Db.Exec("create function public.refuse_count() returns trigger language plpgsql as $$ begin "
            "raise exception 'Учёт операций остановлен'; end $$");
    Db.Exec("create trigger refuse_count before update on mnf_proc_tech.tp_operation for each row "
            "execute function public.refuse_count()");
  }
  TShiftRecord R = NewRecord(2, 31, 4, 8);
  const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
  EXPECT_FALSE(Run.Written);
  EXPECT_TRUE(Std(Run.Shown.Text).starts_with("Запись смены не сохранена, ничего не записано.\n"));
  EXPECT_NE(Std(Run.Shown.Text).find("Учёт операций остановлен"), std::string::npos);
  EXPECT_EQ(R.RecordId, 0);
  EXPECT_EQ(Records(), "");
  EXPECT_EQ(TimeSheet(), "");
  EXPECT_EQ(Line(), "0,2;");
  EXPECT_EQ(Stock(), StockAtStart);
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  testsupport::OdbcSession().Exec("drop trigger refuse_count on mnf_proc_tech.tp_operation");
  ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
  EXPECT_EQ(Line(), "0,2;");
  EXPECT_EQ(Done(), "31,4;32,0;33,0;");
}

// The mass of product 110 and its paint use changed in the catalogue
// between the issue and the records, between records, and between the
// records and "Очистить работы": each record takes the next part of what
// the line was issued and keeps how much it took; a clear gives back just
// that. Stock rows (count, reserve) and the records' sums of material and
// paint taken are compared with the hand sums after each step.
TEST_F(ShiftSave, ConsumptionChangedAtAnyStepKeepsTheBooks)
{
  enum Kind { Mass, PaintUse, Record, Clear };
  struct Step {
    const char* What;
    Kind Do;
    const char* Value;   // the new mass or paint use
    int Operation, Pieces;
    const char* Stock;
    const char* Taken;
  };
  // Sheet 8 issued from row 2 (10, 8 reserved), paint 0.4 from row 3.
  const Step Steps[] = {
    {"two cut at 2 kg take 4", Record, nullptr, 31, 2, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"mass 5 after the records", Mass, "5", 0, 0, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"the clear gives back the 4 taken, not 8", Clear, nullptr, 0, 0, StockAtStart, "0,0;"},
    {"mass 2 again", Mass, "2", 0, 0, StockAtStart, "0,0;"},
    {"two cut at 2 kg take 4", Record, nullptr, 31, 2, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"mass 5 between records", Mass, "5", 0, 0, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"two cut at 5 kg take the 4 left of the issue", Record, nullptr, 31, 2, "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;",
     "8,0;"},
    {"mass 1 before the clear", Mass, "1", 0, 0, "1,30,5;2,2,0;3,4,0.4;4,1,1;5,5,0;", "8,0;"},
    {"the clear gives back the 8 taken, not 4", Clear, nullptr, 0, 0, StockAtStart, "0,0;"},
    {"four cut at 1 kg take 4", Record, nullptr, 31, 4, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"four bent: nothing taken", Record, nullptr, 32, 4, "1,30,5;2,6,4;3,4,0.4;4,1,1;5,5,0;", "4,0;"},
    {"two painted at 0.1 take 0.2", Record, nullptr, 33, 2, "1,30,5;2,6,4;3,3.8,0.2;4,1,1;5,5,0;", "4,0.2;"},
    {"paint use 0.3 between records", PaintUse, "0.3", 0, 0, "1,30,5;2,6,4;3,3.8,0.2;4,1,1;5,5,0;", "4,0.2;"},
    {"two painted at 0.3 take the 0.2 left", Record, nullptr, 33, 2, "1,30,5;2,6,4;3,3.6,0;4,1,1;5,5,0;", "4,0.4;"},
    {"paint use 0.05 and mass 3 before the clear", PaintUse, "0.05", 0, 0, "1,30,5;2,6,4;3,3.6,0;4,1,1;5,5,0;",
     "4,0.4;"},
    {"mass 3", Mass, "3", 0, 0, "1,30,5;2,6,4;3,3.6,0;4,1,1;5,5,0;", "4,0.4;"},
    {"the clear gives back 4 of sheet and 0.4 of paint", Clear, nullptr, 0, 0, StockAtStart, "0,0;"},
  };
  int Hour = 0;
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.What);
    switch (S.Do) {
    case Mass:
    case PaintUse:
      testsupport::OdbcSession().Exec(std::string("update cmn_inventory_items.inventory_items set ") +
                                      (S.Do == Mass ? "massa" : "ral_cons") + " = " + S.Value + " where id = 110");
      break;
    case Record: {
      TShiftRecord R = NewRecord(2 + Hour % 2, S.Operation, S.Pieces, 1);
      ++Hour;
      const TDocumentRun Run = SaveShiftRecord(DataModule6->ADO_DB, R);
      ASSERT_TRUE(Run.Written) << Std(Run.Shown.Text);
      break;
    }
    case Clear: {
      const TDocumentRun Run = ClearLineWork(DataModule6->ADO_DB, 1);
      ASSERT_TRUE(Run.Written) << Std(Run.Shown.Text);
      break;
    }
    }
    EXPECT_EQ(Stock(), S.Stock);
    EXPECT_EQ(Query("select coalesce(sum(f_gds_qty_use), 0)::float8, coalesce(sum(f_cons_qty_use), 0)::float8 "
                    "from accounts_dep.smena where id_doc_item = 1"),
              S.Taken);
  }
  EXPECT_EQ(Query("select count(*) from stk_stocks.stock where reserve < 0 or reserve > count"), "0;");
}

// A crew member whose day would pass 24 hours with the record's share is
// refused by name, and nothing is shared; one that reaches 24 exactly is
// shared. The editor stays open on a refusal, with the member still listed.
TEST_F(ShiftSave, CrewShareOverADayIsRefusedNamingTheMember)
{
  struct Case {
    const char* What;
    int OtherHours;   // worker 3's record on another line that day
    const char* Message;
    const char* Records;
    const char* Painter;   // worker 3's day in the time sheet
  };
  const Case Cases[] = {
    {"20 hours and a share of 8", 20,
     "У работника \"Маляр\" не может быть больше 24 часов за день! Бригада не сохранена.", "2,2,8;3,0,20;",
     "20;"},
    {"16 hours and a share of 8", 16, nullptr, "2,1,8;3,0,16;3,1,8;", "24;"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    {
      NoRecordsYet();
      testsupport::OdbcSession Db;
      Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, kol_vo, time, id_doc, id_doc_item) "
              "values ('2025-03-10', 1, 110, 31, 3, 0, " + std::to_string(C.OtherHours) + ", 1, NULL)");
      Db.Exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d10) values (3, 1, 3, 2025, " +
              std::to_string(C.OtherHours) + ")");
    }
    TShiftRecord R = NewRecord(2, 31, 2, 8);
    ASSERT_TRUE(SaveShiftRecord(DataModule6->ADO_DB, R).Written);
    testsupport::OdbcSession().Exec("insert into accounts_dep.person_temp(id_smena, id_person) values (" +
                                    std::to_string(R.RecordId) + ", 3)");
    Boxes.clear();
    bool Open = false;
    WhenActive(Form11, [&] {
      Form11->RecordId = R.RecordId;
      Form11->Button9Click(Form11->Button9);
      Open = Form11->ModalResult() == mrNone;
      Form11->Close();
    });
    Form11->ShowModal();
    if (C.Message) {
      EXPECT_EQ(BoxTexts(), std::vector<String>{QString::fromUtf8(C.Message)});
      EXPECT_TRUE(Open) << "the editor stays for the member to be taken out";
    } else {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_FALSE(Open);
    }
    EXPECT_EQ(Query("select w_id, kol_vo::float8, time from accounts_dep.smena order by w_id, id"), C.Records);
    EXPECT_EQ(Query("select sum(d10) from accounts_dep.h_tabel where w_id = 3"), C.Painter);
  }
}

}  // namespace
