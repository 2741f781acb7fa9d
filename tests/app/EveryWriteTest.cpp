// EveryWriteTest.cpp: every write a form makes, run twice through a relay
// that cuts the link: once after its statement ran and before anything was
// committed, once after its COMMIT went out. Cut before the commit, nothing
// is on the server and the clerk is told nothing was written; cut after it,
// the row is on the server once, the clerk is told the outcome is unknown
// ("Внимание"), the lists on screen are read again and the window the write
// was pressed in is gone, so the same press cannot write it twice. The
// write call sites of the client's sources are checked against a registry,
// so that a new one cannot go untested.
#include "tests/app/CommitCutRelay.h"
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit10.h"
#include "app/Unit14.h"
#include "app/Unit2.h"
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
#include "app/documents/Unit41.h"
#include "app/documents/Unit42.h"
#include "app/documents/Unit51.h"
#include "app/documents/Unit53.h"
#include "app/documents/Unit54.h"
#include "app/documents/Unit60.h"
#include "app/documents/Unit61.h"
#include "app/documents/Unit62.h"
#include "app/documents/Unit66.h"
#include "app/documents/Unit67.h"
#include "app/documents/Unit68.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/DateUtils.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using namespace apptest;

// One write as a clerk makes it: Open shows the modal window Window (the
// list's own handler, as its button does), Type fills it in once it is
// active, Press is the button pressed. Count reads what the write changes:
// Before it ran, After it ran once. List, when given, is the list on screen
// under the window, which must show the server's rows afterwards, ListDelta
// rows more than before.
struct TFormWrite {
  const char* Name;
  const char* Source;   // the file whose write it runs
  std::function<TCustomForm*()> Window;
  std::function<void()> Open;
  std::function<void()> Type;
  std::function<TButton*()> Press;
  const char* Count;
  const char* Before;
  const char* After;
  std::function<TDataSet*()> List = {};
  int ListDelta = 0;
};

// The row a list shown by ShowListAt stands on once it is active.
std::function<void()> PendingLocate;

// Opens Data and shows List over it, to stand on the row of that id.
void ShowListAt(TCustomForm* List, TDataSet* Data, int Id)
{
  if (!Data->Active())
    Data->Open();
  PendingLocate = [Data, Id] { EXPECT_TRUE(Data->Locate(QStringLiteral("id"), Id, {})) << "row " << Id; };
  List->ShowModal();
}

class EveryWrite : public DocumentsTest {
protected:
  const char* Login() const override { return "master"; }
  void SetUp() override
  {
    DocumentsTest::SetUp();
    testsupport::OdbcSession Db;
    Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (5, 'Лишний', 'ООО Лишний')");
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
    // A receipt order with a line not posted, an empty one, and a
    // finished-goods order.
    Db.Exec("insert into stk_stocks.stock_in(id, date_in, id_accomp_doc, id_jur_pers, id_department) values "
            "(1, '2025-05-01', '7', 1, 21), (2, '2025-05-02', '8', 1, 21), (3, '2025-05-03', '0', 30, 23)");
    Db.Exec("insert into stk_stocks.spec_in(id, id_stock_in, id_gds, id_msm, cnt_gds, price) values "
            "(70, 1, 101, 1, 6, 29)");
    Db.Exec("insert into stk_purchase.purchase_doc(id, id_person, id_jur_person, d_in) values (50, 1, 1, '2025-03-01')");
    Db.Exec("insert into stk_purchase.purchase_spec(id, id_gds, cnt, id_purchase_doc, gds_price, state) values "
            "(60, 101, 10, 50, 12.5, 0), (61, 102, 2, 50, 40, 0)");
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
  // Runs W once; answers whether its window closed itself.
  static bool RunOnce(const TFormWrite& W)
  {
    TCustomForm* Window = W.Window();
    bool Ran = false, Closed = false;
    WhenActive(Window, [&] {
      Ran = true;
      if (PendingLocate)
        std::exchange(PendingLocate, nullptr)();
      if (W.Type)
        W.Type();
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
      if ((Box.Flags & MB_YESNO) != MB_YESNO)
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
  void Check(const TFormWrite& W)
  {
    SCOPED_TRACE(W.Name);
    EXPECT_EQ(Query(W.Count), W.Before);

    // The link lost after the statement ran: the server never committed.
    Boxes.clear();
    Relay.CutAfterNextWrite();
    RunOnce(W);
    EXPECT_TRUE(Relay.Cut()) << "the write never ran";
    EXPECT_EQ(Query(W.Count), W.Before) << "written while told it was not";
    std::vector<TMessageBoxRequest> Shown = Told();
    ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
    EXPECT_EQ(Std(Shown[0].Caption), "Ошибка");
    EXPECT_NE(Std(Shown[0].Text).find("введённые данные не записаны"), std::string::npos) << Std(Shown[0].Text);

    // Pressed again, it is written once; this time the link is lost with
    // the COMMIT on its way.
    TDataSet* List = W.List ? W.List() : nullptr;
    const Integer Rows = List && List->Active() ? List->RecordCount() : 0;
    Boxes.clear();
    Relay.CutAtNextCommit();
    const bool Closed = RunOnce(W);
    EXPECT_TRUE(Relay.Cut()) << "no COMMIT was asked for: the server wrote it by itself";
    EXPECT_EQ(Query(W.Count), W.After);
    Shown = Told();
    ASSERT_EQ(Shown.size(), 1u) << AllBoxes();
    EXPECT_EQ(Std(Shown[0].Caption), "Внимание");
    EXPECT_TRUE(Std(Shown[0].Text).starts_with("Связь с сервером прервалась, когда запись уже ушла на сервер: "
                                                "записано ли, узнать не удалось."))
      << Std(Shown[0].Text);
    EXPECT_EQ(Std(Shown[0].Text).find("не записаны"), std::string::npos);
    EXPECT_TRUE(Closed) << "the window stays to be pressed again";
    if (List) {
      ASSERT_TRUE(List->Active());
      EXPECT_EQ(List->RecordCount(), Rows + W.ListDelta) << "the list was not read again";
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
    {"Операция: удалена", "app/Unit33.cpp", [] { return static_cast<TCustomForm*>(Form33); },
     [] {
       Form33->SetTag(0);
       Form33->RouteId = 1;
       Form33->OpenOperations(1);
       Form33->EnableOperations(true);
       ShowListAt(Form33, DataModule6->operation, 32);
     },
     {}, [] { return Form33->Button3; }, "select count(*) from mnf_operation.operation where id = 32", "1;", "0;"},
    {"Техпроцесс: удалён", "app/Unit4.cpp", [] { return static_cast<TCustomForm*>(Form4); },
     [] { ShowListAt(Form4, DataModule6->proc_tech, 5); }, {}, [] { return Form4->Button3; },
     "select count(*) from mnf_proc_tech.proc_tech where id = 5", "1;", "0;"},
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
     [] { return Form61->Button1; }, "select count(*) from stk_purchase.purchase_doc", "1;", "2;",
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
  std::vector<TFormWrite> Writes = {
    {"Приход ГП: Принять", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); }, Receipt,
     [] { ASSERT_TRUE(Form53->app_spec_in->Locate(QStringLiteral("id"), 9, {})); }, [] { return Form53->Button1; },
     "select accept_stock from mnf_app.app_spec where id = 9", "0;", "1;"},
    {"Приход ГП: Принять все", "app/documents/Unit53.cpp", [] { return static_cast<TCustomForm*>(Form53); },
     Receipt, {}, [] { return Form53->Button2; }, "select accept_stock from mnf_app.app_spec where id = 10", "0;",
     "1;"},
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
  CheckAll(Writes);
}

// ---------------------------------------------------------------------------
// The registry of write call sites

// What in a client source starts a write: the data module's command
// routines, the list deletes, the transaction routines, a dataset's own
// post or delete, a command of a form's own.
const char* const WritePattern =
  R"((?<![\w:])(ExecuteCommand|ExecuteScalar|DeleteListRow|DeleteCurrentRow|DeleteDocumentUnlessTaken|)"
  R"(RunListWrite|RunInTransaction|RunDocumentAction|UpdateRowAsRead)\(|->(Post|Delete|Execute|ExecSQL)\(\))";

// Each client source with writes, how many call sites it has, and where
// each of them is run with the link cut: a case of this file (by name) or
// the test that cuts it.
struct TWriteSites {
  const char* Source;
  int Sites;
  const char* RunBy;
};

const TWriteSites Registry[] = {
  {"app/Unit1.cpp", 3,
   "the clean-out (one transaction): Receipts.CleanOutWithItsCommitCutIsToldAsUnknown; the version stamp: StartupTest"},
  {"app/Unit10.cpp", 2, "Операция: новая"},
  {"app/Unit14.cpp", 2, "Контрагенты: новый, Контрагенты: изменён"},
  {"app/Unit2.cpp", 2, "Работники: новый"},
  {"app/Unit22.cpp", 2, "the norm table's own post and delete (one transaction each)"},
  {"app/Unit26.cpp", 1, "Должности: удалена"},
  {"app/Unit27.cpp", 2, "Должности: новая"},
  {"app/Unit28.cpp", 1, "Виды ТМЦ: удалён"},
  {"app/Unit29.cpp", 2, "Виды ТМЦ: новый"},
  {"app/Unit3.cpp", 1, "Каталог ТМЦ: удалена позиция"},
  {"app/Unit30.cpp", 1, "Подразделения: удалено"},
  {"app/Unit31.cpp", 2, "Подразделения: новое"},
  {"app/Unit33.cpp", 3, "Техпроцесс: новый, Операция: удалена"},
  {"app/Unit34.cpp", 2, "Контрагенты: удалён, Заявка на закупку: поставщик"},
  {"app/Unit4.cpp", 1, "Техпроцесс: удалён"},
  {"app/Unit5.cpp", 1, "Работники: удалён"},
  {"app/Unit58.cpp", 2, "Роли: новая"},
  {"app/Unit7.cpp", 2, "Каталог ТМЦ: новая позиция"},
  {"app/Unit8.cpp", 1, "Виды операций: удалён"},
  {"app/Unit9.cpp", 2, "Виды операций: новый"},
  {"app/documents/Unit11.cpp", 6, "Бригада: добавлен, Бригада: удалён; the record itself (one transaction): ShiftSaveTest"},
  {"app/documents/Unit37.cpp", 1, "Приходный ордер: удалён"},
  {"app/documents/Unit38.cpp", 2, "Приходный ордер: строка удалена; the posting: ReceiptsTest"},
  {"app/documents/Unit39.cpp", 3, "LinkLost.ReceiptOrderHeader"},
  {"app/documents/Unit40.cpp", 3, "LinkLost.ReceiptLine"},
  {"app/documents/Unit41.cpp", 1, "Заявка: удалена"},
  {"app/documents/Unit42.cpp", 1, "Строка заявки: удалена"},
  {"app/documents/Unit43.cpp", 3, "LinkLost.RequestHeader"},
  {"app/documents/Unit44.cpp", 2, "LinkLost.RequestLine"},
  {"app/documents/Unit47.cpp", 2, "the issue (one transaction): IssuesTest"},
  {"app/documents/Unit48.cpp", 3, "the reservation (one transaction): ReservationTest"},
  {"app/documents/Unit53.cpp", 4, "Приход ГП: Принять, Приход ГП: Принять все; the posting: FinishedGoodsTest"},
  {"app/documents/Unit54.cpp", 1, "Приход ГП: новый ордер"},
  {"app/documents/Unit55.cpp", 1, "the clearing of works (one transaction): ShiftSaveTest"},
  {"app/documents/Unit60.cpp", 4, "Заявка на закупку: удалена"},
  {"app/documents/Unit61.cpp", 2, "Заявка на закупку: новая"},
  {"app/documents/Unit62.cpp", 3, "Закупка: строка удалена; LinkLost.PurchaseLineState"},
  {"app/documents/Unit63.cpp", 3, "the purchase line (one transaction): PurchasingTest"},
  {"app/documents/Unit65.cpp", 3, "the receipt line taken (one transaction): ReceiptsTest"},
  {"app/documents/Unit66.cpp", 1, "Закупка: цена"},
  {"app/documents/Unit68.cpp", 1, "Отгрузка: новая"},
  {"app/reports/Unit19.cpp", 3, "the time sheet (one transaction): the reports' tests"},
};

// Every client source's write call sites are in the registry, as many as
// it says: a new write shows up here until it has its case.
TEST(EveryWriteRegistry, NamesEveryWriteOfTheClient)
{
  const QString Root = qEnvironmentVariable("VELMORA_SOURCE_DIR");
  ASSERT_FALSE(Root.isEmpty());
  const QRegularExpression Call(QString::fromLatin1(WritePattern));
  std::map<std::string, int> Found;
  QDirIterator It(Root + QStringLiteral("/app"), {QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const QString Path = It.next();
    const std::string Rel = Path.mid(Root.size() + 1).toStdString();
    if (Rel == "app/Unit6.cpp" || Rel == "app/RowAsRead.cpp")
      continue;   // the routines themselves
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    int N = 0;
    for (const QString& Line : QString::fromUtf8(F.readAll()).split(u'\n')) {
      const QString Code = Line.section(QStringLiteral("//"), 0, 0);
      // A definition of a routine is no call of it.
      if (Code.startsWith(QLatin1String("bool ")) || Code.startsWith(QLatin1String("TDocumentRun ")) ||
          Code.startsWith(QLatin1String("void ")))
        continue;
      N += int(Code.count(Call));
    }
    if (N > 0)
      Found[Rel] = N;
  }
  std::map<std::string, int> Listed;
  for (const TWriteSites& S : Registry)
    Listed[S.Source] = S.Sites;
  for (const auto& [Source, N] : Found) {
    EXPECT_EQ(Listed.count(Source) ? Listed[Source] : 0, N) << Source << ": a write not in the registry";
  }
  for (const auto& [Source, N] : Listed)
    EXPECT_TRUE(Found.count(Source)) << Source << ": listed, but has no write";
}

// Every file whose write a case above runs names that case.
TEST(EveryWriteRegistry, EachCaseIsRegistered)
{
  std::set<std::string> Files;
  for (const TWriteSites& S : Registry)
    Files.insert(S.Source);
  for (const TFormWrite& W : BookWrites())
    EXPECT_TRUE(Files.count(W.Source)) << W.Name;
}

}  // namespace
