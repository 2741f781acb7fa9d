// StockItemsTest.cpp: the stock-item catalogue, its dialog and the chooser
// over the demo enterprise: search, title sorting, add, change and delete,
// the picks that write an item into the form that asked for it, and the
// routes list opened from an item's cell button.
#include "tests/app/BooksTestSupport.h"

#include "app/Unit3.h"
#include "app/Unit303.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Screenshot.h"

#include <QCoreApplication>

namespace {

using namespace apptest;

class StockItems : public AppTest {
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
  static TADOQuery* List() { return DataModule6->inventory_items; }
  static std::string Name() { return Std(List()->FieldByName(QStringLiteral("marka"))->AsString()); }
  static void Locate(TDataSet* Items, const char* Name)
  {
    ASSERT_TRUE(Items->Locate(QStringLiteral("marka"), QString::fromUtf8(Name), {}));
  }
  static std::string Item(const std::string& Where)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar("select marka || '|' || id_nom || '|' || coalesce(id_type::text, '-') || '|' || "
                     "coalesce(id_msm::text, '-') || '|' || massa || '|' || width || '|' || thick || '|' || "
                     "trim_scale(massa_kg) || '|' || ral || '|' || ral_cons "
                     "from cmn_inventory_items.inventory_items where " + Where).value_or("<none>");
  }
  static int Count()
  {
    testsupport::OdbcSession Db;
    return std::stoi(*Db.Scalar("select count(*) from cmn_inventory_items.inventory_items"));
  }
  // The catalogue as the menu shows it: Tag 0, every button there, the list
  // closed afterwards. Inside runs once it is active.
  static void ShowCatalogue(std::function<void()> Inside)
  {
    Form3->SetTag(0);
    Form3->Button1->SetVisible(true);
    Form3->Button3->SetVisible(true);
    WhenActive(Form3, [Inside] {
      Inside();
      if (Form3->Showing())
        Form3->Button4->Click();
    });
    Form3->ShowModal();
    List()->Close();
  }
  // What a picking form does before it shows the catalogue.
  static void PrepareCataloguePick(Integer Tag)
  {
    Form3->Button1->SetVisible(false);
    Form3->Button3->SetVisible(false);
    Form3->Button2->SetCaption(QStringLiteral("Выбрать"));
    Form3->SetTag(Tag);
  }
  static void RestoreCatalogue()
  {
    Form3->Button1->SetVisible(true);
    Form3->Button3->SetVisible(true);
    Form3->Button2->SetCaption(QStringLiteral("Изменить"));
    List()->Close();
  }
};

TEST_F(StockItems, SearchFindsThePartOfTheNameLiterally)
{
  ShowCatalogue([&] {
    EXPECT_EQ(List()->Sort(), QStringLiteral("marka, s_nom ASC"));
    struct Case { const char* Typed; int Rows; };
    const Case Cases[] = {{"проф", 2}, {"RAL", 3}, {"ral 50", 1}, {"х/к", 1}, {"СТ-2", 2},
                          {"%", 0}, {"_", 0}, {"'", 0}, {"' or ''='", 0}, {"", 13}};
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Typed);
      Form3->Edit1->SetText(QString::fromUtf8(C.Typed));
      EXPECT_EQ(List()->RecordCount(), C.Rows);
    }
    // Up and Down move the list; the other keys stay with the box.
    List()->First();
    Word Key = VK_DOWN;
    Form3->Edit1KeyDown(Form3->Edit1, Key, {});
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(List()->RecNo(), 2);
    Key = VK_LEFT;
    Form3->Edit1KeyDown(Form3->Edit1, Key, {});
    EXPECT_EQ(Key, VK_LEFT);
  });
}

// Name: descending, ascending, descending; after a descending sort a click
// on the kind sorts ascending by kind; other titles change nothing.
TEST_F(StockItems, TitleClicksToggleTheOrder)
{
  ShowCatalogue([&] {
    TDBGridEh* Grid = Form3->DBGridEh1;
    const std::string FirstByName = Name();
    struct Step { Integer Column; const char* Sort; };
    const Step Steps[] = {{0, "marka DESC, s_nom ASC"}, {0, "marka, s_nom ASC"}, {0, "marka DESC, s_nom ASC"},
                          {1, "s_nom, marka ASC"}, {1, "s_nom DESC, marka ASC"}, {2, "s_nom DESC, marka ASC"},
                          {0, "marka, s_nom ASC"}};
    for (const Step& S : Steps) {
      SCOPED_TRACE(S.Sort);
      ClickGridCell(Grid, S.Column, 0);
      EXPECT_EQ(Std(List()->Sort()), S.Sort);
    }
    List()->First();
    EXPECT_EQ(Name(), FirstByName);
    ClickGridCell(Grid, 0, 0);
    List()->First();
    EXPECT_NE(Name(), FirstByName) << "the rows were sorted the other way";
    EXPECT_TRUE(SaveScreenshot(Form3, OutputPath(QStringLiteral("app_catalogue.png"))));
  });
}

// A new item from the menu's catalogue after an earlier closing (kind -1,
// written as no kind), the numbers with either separator, the paint flag
// from the paint consumption. Once the dialog closes the list is sorted by
// name again, on the row it stood on.
TEST_F(StockItems, AddThroughTheDialog)
{
  Form3->NomId = -1;
  ShowCatalogue([&] {
    ClickGridCell(Form3->DBGridEh1, 0, 0);
    ASSERT_EQ(Std(List()->Sort()), "marka DESC, s_nom ASC");
    const String Before = List()->FieldByName(QStringLiteral("marka"))->AsString();
    Later([&] {
      EXPECT_EQ(Form7->Tag(), 1);
      EXPECT_EQ(Form7->combo_nomenclature->KeyValue().AsInteger(), -1);
      for (TEdit* Box : {Form7->Edit1, Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6})
        EXPECT_TRUE(Box->Text().isEmpty());
      Form7->Edit1->SetText(QStringLiteral("Уголок 50х50х5"));
      Form7->cb_msm->SetKeyValue(2);
      Form7->cb_operation_state->SetKeyValue(0);
      Form7->Edit2->SetText(QStringLiteral("1,25"));
      Form7->Edit3->SetText(QStringLiteral("6000"));
      Form7->Edit4->SetText(QStringLiteral("5."));
      Form7->Edit6->SetText(QStringLiteral(",77"));
      Form7->Edit5->SetText(QStringLiteral("0,5"));
      EXPECT_TRUE(SaveScreenshot(Form7, OutputPath(QStringLiteral("app_stock_item_dialog.png"))));
      Form7->Button1->Click();
    });
    Form3->Button1->Click();
    EXPECT_FALSE(Form7->Showing());
    EXPECT_EQ(List()->RecordCount(), 14);
    EXPECT_EQ(Std(List()->Sort()), "marka, s_nom ASC");
    EXPECT_EQ(List()->FieldByName(QStringLiteral("marka"))->AsString(), Before);
    EXPECT_FALSE(Form7->msm->Active()) << "the catalogue closes the dialog's tables";
  });
  EXPECT_EQ(Item("marka like 'Уголок%'"), "Уголок 50х50х5|0|0|2|1.25|6000|5|0.77|true|0.5");
}

// A double click opens the current item filled in; the save changes that
// item alone and the list comes back on its row.
TEST_F(StockItems, ChangeThroughTheDialog)
{
  ShowCatalogue([&] {
    Locate(List(), "Кронштейн КР-1");
    const Integer RecNo = List()->RecNo();
    Later([&] {
      EXPECT_EQ(Form7->Tag(), 2);
      EXPECT_EQ(Std(Form7->Edit1->Text()), "Кронштейн КР-1");
      EXPECT_EQ(Form7->combo_nomenclature->KeyValue().AsInteger(), 4);
      EXPECT_EQ(Form7->cb_operation_state->KeyValue().AsInteger(), 2);
      EXPECT_EQ(Form7->cb_msm->KeyValue().AsInteger(), 4);
      EXPECT_EQ(Std(Form7->Edit3->Text()), "250");
      Form7->Edit4->SetText(QStringLiteral("2,5"));
      Form7->Edit5->SetText(QStringLiteral("0"));
      Form7->Button1->Click();
    });
    DoubleClickGridCell(Form3->DBGridEh1, 0, CurrentGridRow(Form3->DBGridEh1));
    EXPECT_EQ(List()->RecNo(), RecNo);
    EXPECT_EQ(Name(), "Кронштейн КР-1");
  });
  EXPECT_EQ(Item("id = 10"), "Кронштейн КР-1|4|2|4|1.2|250|2.5|1.15|false|0");
  EXPECT_EQ(Count(), 14);
}

// Without a unit or a type the dialog asks for them instead of failing, and
// keeps what was typed.
TEST_F(StockItems, UnitAndTypeMustBeChosen)
{
  ShowCatalogue([&] {
    Later([&] {
      Form7->Edit1->SetText(QStringLiteral("Шайба"));
      Form7->Edit2->SetText(QStringLiteral("0,01"));
      Form7->cb_msm->SetKeyValue(Null);
      Form7->cb_operation_state->SetKeyValue(2);
      Form7->Button1->Click();
      Form7->cb_msm->SetKeyValue(4);
      Form7->cb_operation_state->SetKeyValue(Null);
      Form7->Button1->Click();
      EXPECT_TRUE(Form7->Showing());
      EXPECT_EQ(Std(Form7->Edit1->Text()), "Шайба");
      EXPECT_EQ(Std(Form7->Edit2->Text()), "0,01");
      Form7->Button2->Click();
    });
    Form3->Button1->Click();
  });
  ASSERT_EQ(Boxes.size(), 2u);
  for (const TMessageBoxRequest& B : Boxes) {
    EXPECT_EQ(Std(B.Text), "Все поля должны быть заполнены!");
    EXPECT_EQ(Std(B.Caption), "Ошибка");
  }
  EXPECT_EQ(Count(), 14);
}

TEST_F(StockItems, DeleteAsksFirst)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, id_type, id_msm) "
          "values (100, 'Болт М8', 1, 0, 4)");
  ShowCatalogue([&] {
    Locate(List(), "Болт М8");
    const Integer RecNo = List()->RecNo();
    Answer = [](const TMessageBoxRequest&) { return IDNO; };
    Form3->Button3->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Удалить строку?");
    EXPECT_EQ(Std(Boxes[0].Caption), "Удаление");
    EXPECT_EQ(Name(), "Болт М8");
    Answer = [](const TMessageBoxRequest&) { return IDYES; };
    Form3->Button3->Click();
    EXPECT_EQ(List()->RecordCount(), 13);
    EXPECT_EQ(List()->RecNo(), RecNo);
    // An item with a route stays, with the server's refusal.
    Locate(List(), "Кронштейн КР-1");
    EXPECT_THROW(Form3->Button3->Click(), Exception);
    EXPECT_EQ(Name(), "Кронштейн КР-1");
  });
  EXPECT_EQ(Item("id = 100"), "<none>");
  EXPECT_EQ(Count(), 14) << "the demo's items and the placeholder";
}

// Each pick code writes the chosen item into its own caller, only what that
// caller takes, and closes the catalogue.
TEST_F(StockItems, PicksWriteIntoTheCallingForm)
{
  struct Case { Integer Tag; const char* Caller; const char* Item; const char* State; };
  const Case Cases[] = {
    {3, "Form33", "Труба профильная 40х20х2",
     "ItemId=0 MaterialId=3 MsmId=0 Ral=0 ItemName= Edit2= Edit3= Edit4=Труба профильная 40х20х2 Label2= Label5="},
    {33, "Form33", "Стойка СТ-2",
     "ItemId=11 MaterialId=0 MsmId=0 Ral=0 ItemName= Edit2=Стойка СТ-2 Edit3=Стойка СТ-2 Edit4= Label2= Label5="},
    {4, "Form40", "Лист х/к 1,5 мм 1250х2500",
     "ItemId=1 MaterialId=0 MsmId=1 Ral=0 ItemName= Edit2=Лист х/к 1,5 мм 1250х2500 Edit3= Edit4= Label2= Label5=кг"},
    {5, "Form44", "Кронштейн КР-1",
     "ItemId=10 MaterialId=2 MsmId=0 Ral=1 ItemName= Edit2=Кронштейн КР-1 Edit3= Edit4= Label2=шт Label5="},
    {63, "Form63", "Лист г/к 3 мм 1500х6000",
     "ItemId=2 MaterialId=2 MsmId=0 Ral=0 ItemName= Edit2=Лист г/к 3 мм 1500х6000 Edit3= Edit4= Label2=кг Label5="},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Tag);
    auto* Caller = new TItemCaller(C.Caller);
    PrepareCataloguePick(C.Tag);
    WhenActive(Form3, [&] {
      EXPECT_EQ(Std(Form3->Button2->Caption()), "Выбрать");
      Locate(List(), C.Item);
      DoubleClickGridCell(Form3->DBGridEh1, 0, CurrentGridRow(Form3->DBGridEh1));
    });
    Form3->ShowModal();
    RestoreCatalogue();
    EXPECT_FALSE(Form3->Showing());
    EXPECT_EQ(Caller->State(), C.State);
    delete Caller;
  }
  EXPECT_TRUE(Boxes.empty());
}

// The production-request line takes only an item with a route: otherwise
// the catalogue says so, stays open and writes nothing.
TEST_F(StockItems, RequestLinePickRefusesAnItemWithoutARoute)
{
  auto* Caller = new TItemCaller("Form44");
  const std::string Before = Caller->State();
  PrepareCataloguePick(5);
  bool StillOpen = false;
  WhenActive(Form3, [&] {
    Locate(List(), "Лист х/к 1,5 мм 1250х2500");
    Form3->Button2->Click();
    QCoreApplication::processEvents();
    StillOpen = Form3->ModalResult() == mrNone;
    Form3->Button4->Click();
  });
  Form3->ShowModal();
  RestoreCatalogue();
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(Caller->State(), Before);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Техпроцесс не найден!");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
}

// Any other Tag (the dialog's own 1 and 2 among them) keeps the catalogue
// open on its row and writes nothing.
TEST_F(StockItems, OtherTagsDoNothing)
{
  auto* Caller = new TItemCaller("Form33");
  const std::string Before = Caller->State();
  for (Integer Tag : {1, 2, 7}) {
    SCOPED_TRACE(Tag);
    PrepareCataloguePick(Tag);
    bool StillOpen = false;
    WhenActive(Form3, [&] {
      Locate(List(), "Стойка СТ-2");
      const Integer RecNo = List()->RecNo();
      Form3->Button2->Click();
      QCoreApplication::processEvents();
      StillOpen = Form3->ModalResult() == mrNone;
      EXPECT_EQ(List()->RecNo(), RecNo);
      Form3->Button4->Click();
    });
    Form3->ShowModal();
    RestoreCatalogue();
    EXPECT_TRUE(StillOpen);
  }
  EXPECT_EQ(Caller->State(), Before);
}

// The chooser picks a material from its own list, leaving the catalogue's
// list alone; any other Tag picks nothing.
TEST_F(StockItems, ChooserPicksTheRouteMaterial)
{
  auto* Route = new TItemCaller("Form33");
  Route->ItemId = 11;
  Route->Edit2->SetText(QStringLiteral("Стойка СТ-2"));
  for (Integer Tag : {33, 3}) {
    SCOPED_TRACE(Tag);
    Form303->SetTag(Tag);
    Form303->Button2->SetCaption(QStringLiteral("Выбрать"));
    bool StillOpen = false;
    WhenActive(Form303, [&] {
      TADOQuery* Own = Form303->inventory_items;
      EXPECT_EQ(Own->RecordCount(), 8) << "neither blanks nor paints";
      ClickGridCell(Form303->DBGridEh1, 0, 0);
      EXPECT_EQ(Std(Own->Sort()), "marka DESC, s_nom ASC");
      Form303->Edit1->SetText(QStringLiteral("60х40"));
      ASSERT_EQ(Own->RecordCount(), 1);
      DoubleClickGridCell(Form303->DBGridEh1, 0, CurrentGridRow(Form303->DBGridEh1));
      StillOpen = Form303->ModalResult() == mrNone;
      if (StillOpen)
        Form303->Button4->Click();
    });
    Form303->ShowModal();
    Form303->Edit1->Clear();
    EXPECT_EQ(StillOpen, Tag != 3);
    EXPECT_FALSE(Form303->inventory_items->Active());
  }
  EXPECT_EQ(Route->State(), "ItemId=11 MaterialId=4 MsmId=0 Ral=0 ItemName= Edit2=Стойка СТ-2 Edit3= "
                            "Edit4=Труба профильная 60х40х2 Label2= Label5=");
  EXPECT_FALSE(List()->Active()) << "the catalogue's list was never opened";
}

// An item's cell button shows its routes in the routes list; a catalogue
// opened from inside that list does not show the list a second time.
TEST_F(StockItems, CellButtonShowsTheRoutesOnce)
{
  auto* Routes = new TItemCaller("Form4");
  bool Shown = false;
  ShowCatalogue([&] {
    Locate(List(), "Кронштейн КР-1");
    WhenActive(Routes, [&] {
      Shown = true;
      EXPECT_EQ(Routes->Tag(), 2);
      EXPECT_EQ(Routes->ItemId, 10);
      EXPECT_EQ(Std(Routes->ItemName), "Кронштейн КР-1");
      EXPECT_TRUE(DataModule6->proc_tech->Active());
      EXPECT_EQ(DataModule6->proc_tech->RecordCount(), 1);
      Routes->Close();
    });
    ClickGridCellButton(Form3->DBGridEh1, 12, CurrentGridRow(Form3->DBGridEh1));
    EXPECT_EQ(Routes->Tag(), 0);
    EXPECT_FALSE(DataModule6->proc_tech->Active());
    EXPECT_FALSE(DataModule6->proc_tech->Filtered());
  });
  EXPECT_TRUE(Shown);

  // The routes list on screen, the catalogue picking a product over it.
  new TItemCaller("Form33");
  bool InsideRan = false;
  WhenActive(Routes, [&] {
    PrepareCataloguePick(33);
    WhenActive(Form3, [&] {
      Locate(List(), "Стойка СТ-2");
      Routes->ItemId = 0;
      ClickGridCellButton(Form3->DBGridEh1, 12, CurrentGridRow(Form3->DBGridEh1));
      InsideRan = true;
      EXPECT_TRUE(Form3->Showing());
      EXPECT_EQ(Routes->ItemId, 0) << "the routes list was not set up again";
      Form3->Button4->Click();
    });
    Form3->ShowModal();
    RestoreCatalogue();
    Routes->Close();
  });
  Routes->ShowModal();
  EXPECT_TRUE(InsideRan);
  EXPECT_TRUE(Boxes.empty());
}

}  // namespace
