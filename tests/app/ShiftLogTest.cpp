// ShiftLogTest.cpp: the shift log and the shift-record editor over the demo
// enterprise, signed in and opened from the main menu as a foreman does: the
// four shifts of a date and "Выходной"; a record added through the editor
// (product, line, its next open operation, a worker and a crew picked in the
// workers book, the worker kept when the book closes); a record changed to
// another worker with both time sheets recounted; a saved crew that "Выход"
// leaves alone and an unsaved one it takes back.
#include "tests/app/BooksTestSupport.h"
#include "tests/app/DocumentsTestSupport.h"

#include "app/Unit1.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/documents/Unit11.h"
#include "app/documents/Unit45.h"
#include "app/documents/Unit55.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"
#include "platform/data/DBGrids.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/DateUtils.h"

#include <functional>
#include <string>

namespace {

using namespace apptest;

class ShiftLog : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
  }
  // Signs in, opens "Производство" -> "Табель" and runs Body in the shown
  // log; the log is closed afterwards.
  void InShiftLog(std::function<void()> Body)
  {
    bool Ran = false;
    SignIn([&] {
      auto* Table = OwnedComponent<TMenuItem>(Form1, "N27");
      ASSERT_TRUE(Table->Visible());
      EXPECT_EQ(Std(Table->Caption()), "Табель");
      WhenActive(Form45, [&] {
        Ran = true;
        Body();
        Form45->Close();
      });
      Table->Click();
    });
    EXPECT_TRUE(Ran) << "the shift log was not shown";
  }
  static void ShowDate(Word Year, Word Month, Word Day)
  {
    Form45->DateT->SetDateTime(EncodeDate(Year, Month, Day));
    Form45->DateTChange(Form45->DateT);
  }
  // A click on a shift button, as the window system reports one.
  static void ClickShift(TRadioButton* Button)
  {
    Button->SetChecked(true);
    Button->Click();
  }
  // The worker of that id picked in the workers book once it is up.
  static void PickWorkerWhenShown(int Id)
  {
    WhenActive(Form5, [Id] {
      ASSERT_TRUE(DataModule6->workers->Locate(QStringLiteral("id"), Id, {}));
      Form5->Button2->Click();
    });
  }
  // The list box chooses the row of that key, as a click in its list does.
  static void Choose(TDBLookupComboBox* Box, int Key)
  {
    Box->SetKeyValue(Key);
    ASSERT_FALSE(Box->DisplayText().isEmpty()) << "no row " << Key;
    ASSERT_TRUE(Box->OnSelect);
    Box->OnSelect(Box);
  }
  static std::string Names(TDataSet* List)
  {
    std::string Text;
    if (!List->Active())
      return "closed";
    for (List->First(); !List->Eof(); List->Next())
      Text += Std(List->FieldByName(QStringLiteral("fio"))->AsString()) + ";";
    return Text;
  }
};

// The login leaves shift 1 and the user on the log; on showing only shift
// 1 is read, "Обновить" reads the others; a date change reads all four and
// marks a Saturday or Sunday "Выходной" and unmarks a weekday; "Заявки"
// shows the requests.
TEST_F(ShiftLog, FourShiftsOfADate)
{
  testsupport::OdbcSession().Exec(
    "insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, time, ok, id_doc, "
    "id_doc_item, id_gds_use) values ('2025-02-12', 4, 10, 2, 14, 3.2, 10, 0, 3, 'no', 1, 1, 2)");
  InShiftLog([] {
    EXPECT_EQ(Form45->ShiftNo, 1);
    EXPECT_EQ(Form45->Login.toStdString(), testsupport::UserName());
    EXPECT_EQ(DateOf(Form45->DateT->DateTime()), Date());
    EXPECT_TRUE(DataModule6->Smena1->Active());
    EXPECT_FALSE(DataModule6->Smena2->Active());
    Form45->Button8Click(Form45->Button8);
    EXPECT_TRUE(DataModule6->Smena4->Active());

    ShowDate(2025, 2, 15);
    EXPECT_TRUE(Form45->CBox1->Checked());
    ShowDate(2025, 2, 12);
    EXPECT_FALSE(Form45->CBox1->Checked());
    EXPECT_EQ(Names(DataModule6->Smena1), "");
    EXPECT_EQ(Names(DataModule6->Smena2), "Богданов Олег Владимирович;Павлов Виктор Геннадьевич;");
    EXPECT_EQ(Names(DataModule6->Smena3), "");
    EXPECT_EQ(Names(DataModule6->Smena4), "Фёдоров Константин Ильич;");

    ClickShift(Form45->RadioButton4);
    EXPECT_EQ(Form45->ShiftNo, 4);
    EXPECT_EQ(Form45->ShiftQuery, DataModule6->Smena4);
    EXPECT_EQ(Form45->DBGrid2->DataSource(), Form45->DataSource4);
    EXPECT_EQ(Form45->RadioButton4->Color(), clGreen);
    EXPECT_TRUE(Form45->RadioButton4->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(Form45->RadioButton1->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Form45->RadioButton1->Color(), clBtnFace);

    // "Заявки" shows production's request list with its "Очистить работы".
    bool Shown = false;
    WhenActive(Form55, [&] {
      Shown = true;
      EXPECT_TRUE(Form55->app_spec->Active());
      EXPECT_TRUE(Form55->Button1->Visible());
      Form55->Close();
    });
    Form45->Button7->Click();
    EXPECT_TRUE(Shown);
    EXPECT_FALSE(Form55->app_spec->Active());
    EXPECT_FALSE(Form55->Button1->Visible());

    ShowDate(2024, 12, 16);
    EXPECT_FALSE(Form45->CBox1->Checked());
    // A record whose products the warehouse took is shown, not changed.
    ClickShift(Form45->RadioButton1);
    EXPECT_EQ(Names(DataModule6->Smena1), "Семёнов Роман Александрович;");
    Form45->Button2Click(Form45->Button2);
    EXPECT_FALSE(Form11->Showing());
  });
  EXPECT_TRUE(Boxes.empty());
}

// "Добавить": the only product with work in production, its line, the
// line's next open operation (bending; cutting is done) with its price; a
// worker picked in the book and kept when the book closes, dropped when the
// line is chosen again; "Запись"; then a
// crew member picked, the record's own worker refused, "Сохранить" shares
// the record. The books on the server follow.
TEST_F(ShiftLog, AddThroughTheEditor)
{
  InShiftLog([this] {
    ShowDate(2025, 2, 13);
    bool Edited = false;
    WhenActive(Form11, [&] {
      Edited = true;
      EXPECT_EQ(Std(Form11->Caption()), "Заведение новой позиции (11)");
      EXPECT_EQ(Form11->Tag(), 1);
      EXPECT_EQ(Form11->app_spec->RecordCount(), 1);
      Choose(Form11->LCB_id_doc, 10);
      EXPECT_EQ(Form11->ItemId, 10);
      EXPECT_EQ(Form11->app_doc_by_gds->RecordCount(), 1);
      Choose(Form11->LCB_id_doc_item, 1);
      EXPECT_EQ(Std(Form11->Edit3->Text()), "120");
      EXPECT_EQ(Form11->QuantityLimit, 120);
      EXPECT_EQ(Form11->RequestId, 1);
      EXPECT_EQ(Form11->RequestLineId, 1);
      EXPECT_EQ(Form11->OperationId, 2);
      EXPECT_EQ(Std(Form11->DBText1->Caption()), "ГИБКА");

      // A line chosen again drops the worker picked for the one before.
      PickWorkerWhenShown(6);
      Form11->Button3->Click();
      EXPECT_EQ(Form11->WorkerId, 6);
      Choose(Form11->LCB_id_doc_item, 1);
      EXPECT_EQ(Form11->WorkerId, 0);
      EXPECT_EQ(Std(Form11->Edit1->Text()), "");

      PickWorkerWhenShown(7);
      Form11->Button3->Click();
      EXPECT_EQ(Form11->WorkerId, 7) << "the worker picked was lost when the book closed";
      EXPECT_EQ(Std(Form11->Edit1->Text()), "Козлов Павел Андреевич");

      // One piece more than is left is refused; the limit itself is taken.
      Form11->Edit3->SetText(QStringLiteral("121"));
      Form11->Button1->Click();
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Std(Boxes.back().Text), "Количество изделий не может быть больше требуемого!");
      EXPECT_EQ(Form11->RecordId, 0);
      // Hours are whole hours.
      Form11->Edit3->SetText(QStringLiteral("40"));
      Form11->Edit6->SetText(QStringLiteral("7,5"));
      Form11->Button1->Click();
      ASSERT_EQ(Boxes.size(), 2u);
      EXPECT_EQ(Std(Boxes.back().Text), "В поле \"Время\" должно быть целое число, а введено \"7,5\".");
      EXPECT_EQ(Form11->RecordId, 0);
      Form11->Edit6->SetText(QStringLiteral("8"));
      Form11->Button1->Click();
      ASSERT_GT(Form11->RecordId, 0) << Std(Boxes.back().Text);
      EXPECT_EQ(Form11->Edit8->Text(), FloatToStr(3.2));
      EXPECT_EQ(Std(Form11->Edit5->Text()), "128");
      EXPECT_EQ(Std(Form11->Label10->Caption()), std::to_string(Form11->RecordId));
      EXPECT_FALSE(Form11->GroupBox1->Enabled());
      EXPECT_FALSE(Form11->Button1->Enabled());
      EXPECT_TRUE(Form11->Button7->Enabled());
      EXPECT_TRUE(Form11->Button9->Enabled());
      EXPECT_EQ(Form11->SavedWorkerId, 7);

      PickWorkerWhenShown(8);
      Form11->Button7->Click();
      PickWorkerWhenShown(7);
      Form11->Button7->Click();
      EXPECT_EQ(Form11->fio_smena_gds->RecordCount(), 1);
      EXPECT_EQ(Std(Form11->fio_smena_gds->FieldByName(QStringLiteral("s_caption"))->AsString()),
                "Егоров Михаил Олегович");
      Form11->Button9->Click();
    });
    Form45->Button1->Click();
    EXPECT_TRUE(Edited);
    EXPECT_FALSE(Form11->Showing());
    // The log keeps its date and shows the record and its share.
    EXPECT_EQ(DateOf(Form45->DateT->DateTime()), EncodeDate(2025, 2, 13));
    EXPECT_EQ(Names(DataModule6->Smena1), "Егоров Михаил Олегович;Козлов Павел Андреевич;");
  });
  EXPECT_EQ(Query("select w_id, o_id, kol_vo::float8, time, cena::float8, data, smena, (m_id is not null)::int "
                  "from accounts_dep.smena where data = '2025-02-13' order by id"),
            "7,2,20,8,3.2,2025-02-13,1,0;8,2,20,8,3.2,2025-02-13,1,1;");
  EXPECT_EQ(Query("select w_id, d13 from accounts_dep.h_tabel where month = 2 and year = 2025 and smena = 1 "
                  "and w_id in (7, 8) order by w_id"),
            "7,8;8,8;");
  EXPECT_EQ(Query("select done::float8, state from mnf_app.app_spec where id = 1"), "120,2;");
  EXPECT_EQ(Query("select operation_id, done::float8 from mnf_proc_tech.tp_operation where app_spec_id = 1 "
                  "order by orderby"),
            "1,200;2,120;3,0;4,0;");
}

// "Изменить" on Павлов's record of 12 February (shift 2), which has a saved
// crew: another worker picked and saved; Павлов's day loses the hours,
// Новиков's gets them, and the crew stays. A second edit left by "Выход"
// changes nothing and keeps the crew too. A new record's crew member added
// and not saved is taken back by "Выход".
TEST_F(ShiftLog, ChangeOfWorkerAndTheCrew)
{
  InShiftLog([this] {
    ShowDate(2025, 2, 12);
    ClickShift(Form45->RadioButton2);
    ASSERT_TRUE(DataModule6->Smena2->Locate(QStringLiteral("id"), 4, {}));
    WhenActive(Form11, [] {
      EXPECT_EQ(Std(Form11->Caption()), "Изменение данных о позиции (11)");
      EXPECT_EQ(Form11->RecordId, 4);
      EXPECT_FALSE(Form11->LCB_id_doc->Enabled());
      EXPECT_FALSE(Form11->Edit3->Enabled());
      EXPECT_FALSE(Form11->LCB_id_doc->DisplayText().isEmpty());
      EXPECT_FALSE(Form11->LCB_id_doc_item->DisplayText().isEmpty());
      PickWorkerWhenShown(6);
      Form11->Button3->Click();
      EXPECT_EQ(Form11->WorkerId, 6);
      Form11->Button1->Click();
    });
    Form45->Button2->Click();
    EXPECT_FALSE(Form11->Showing());
    EXPECT_EQ(Std(DataModule6->Smena2->FieldByName(QStringLiteral("fio"))->AsString()),
              Std(Form45->ShiftQuery->FieldByName(QStringLiteral("fio"))->AsString()));

    ASSERT_TRUE(DataModule6->Smena2->Locate(QStringLiteral("id"), 4, {}));
    WhenActive(Form11, [] { Form11->Button2->Click(); });
    Form45->Button2->Click();

    // A new record on line 1 with a crew member that is not saved.
    ClickShift(Form45->RadioButton1);
    WhenActive(Form11, [] {
      Choose(Form11->LCB_id_doc, 10);
      Choose(Form11->LCB_id_doc_item, 1);
      PickWorkerWhenShown(5);
      Form11->Button3->Click();
      Form11->Edit3->SetText(QStringLiteral("1"));
      Form11->Button1->Click();
      ASSERT_GT(Form11->RecordId, 0);
      PickWorkerWhenShown(13);
      Form11->Button7->Click();
      EXPECT_EQ(Form11->fio_smena_gds->RecordCount(), 1);
      Form11->Button2->Click();
    });
    Form45->Button1->Click();
  });
  EXPECT_TRUE(Boxes.empty()) << Std(Boxes.front().Text);
  EXPECT_EQ(Query("select w_id, time from accounts_dep.smena where id = 4"), "6,6;");
  EXPECT_EQ(Query("select w_id, d12 from accounts_dep.h_tabel where month = 2 and year = 2025 and smena = 2 "
                  "order by w_id"),
            "6,6;9,0;13,6;");
  EXPECT_EQ(Query("select id_smena, id_person from accounts_dep.person_temp order by id"), "4,13;");
}

// "Изменить" gives a record another worker, and the list, sorted by worker,
// puts it after the other record: the highlight stays on the record changed.
TEST_F(ShiftLog, ChangedRecordKeepsTheHighlightInTheResortedList)
{
  InShiftLog([this] {
    ShowDate(2025, 2, 12);
    ClickShift(Form45->RadioButton2);
    TADOQuery* List = DataModule6->Smena2;
    ASSERT_TRUE(List->Locate(QStringLiteral("id"), 5, {}));
    ASSERT_EQ(List->RecNo(), 1) << "Богданов before Павлов";
    WhenActive(Form11, [] {
      PickWorkerWhenShown(1);
      Form11->Button3->Click();
      Form11->Button1->Click();
    });
    Form45->Button2->Click();
    EXPECT_FALSE(Form11->Showing());
    EXPECT_EQ(List->FieldByName(QStringLiteral("id"))->AsInteger(), 5);
    EXPECT_EQ(List->RecNo(), 2) << "Соколов after Павлов";
  });
  EXPECT_TRUE(Boxes.empty()) << Std(Boxes.front().Text);
  EXPECT_EQ(Query("select w_id from accounts_dep.smena where id = 5"), "1;");
}

}  // namespace
