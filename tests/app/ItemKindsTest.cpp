// ItemKindsTest.cpp: the item kinds book over the demo enterprise: search,
// add, change and delete through its editor, and the stock-item catalogue
// opened from a kind's cell button for that kind alone.
#include "tests/app/BooksTestSupport.h"

#include "app/Unit28.h"
#include "app/Unit29.h"
#include "app/Unit3.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/data/DBCtrls.h"
#include "platform/gui/Screenshot.h"

#include <QCoreApplication>

namespace {

using namespace apptest;

class ItemKinds : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
  }
  static TADOQuery* List() { return DataModule6->nomenclature; }
  static std::string Caption() { return Std(List()->FieldByName(QStringLiteral("s_caption"))->AsString()); }
  static void Locate(const char* Name)
  {
    ASSERT_TRUE(List()->Locate(QStringLiteral("s_caption"), QString::fromUtf8(Name), {}));
  }
  static std::string Kind(const std::string& Where)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar("select s_caption || '|' || coalesce(id_department::text, '-') "
                     "from cmn_inventory_items.nomenclature where " + Where).value_or("<none>");
  }
  // The book as its menu command shows it, with Inside run once it is
  // active; closed afterwards, with the list as the menu leaves it.
  static void ShowBook(std::function<void()> Inside)
  {
    List()->Open();
    WhenActive(Form28, [Inside] {
      Inside();
      if (Form28->Showing())
        Form28->Button4->Click();
    });
    Form28->ShowModal();
    List()->Close();
  }
};

TEST_F(ItemKinds, SearchListsTheKindsThatBeginWithTheText)
{
  List()->Open();
  struct Case { const char* Typed; int Rows; const char* First; };
  const Case Cases[] = {{"Ме", 2, "Мебель металлическая"}, {"тРУб", 1, "Трубный прокат"}, {"прокат", 0, ""},
                        {"'", 0, ""}, {"%", 0, ""}, {"_", 0, ""}, {"", 6, "Заготовки"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Form28->Edit1->SetText(QString::fromUtf8(C.Typed));
    EXPECT_EQ(List()->RecordCount(), C.Rows);
    if (C.Rows > 0) {
      EXPECT_EQ(Caption(), C.First);
    }
  }
}

TEST_F(ItemKinds, AddAndChangeThroughTheEditor)
{
  ShowBook([&] {
    Later([&] {
      EXPECT_EQ(Form29->Tag(), 1);
      EXPECT_TRUE(Form29->Edit1->Text().isEmpty());
      EXPECT_TRUE(Form29->cb_department->Active());
      Form29->Edit1->SetText(QStringLiteral("Метизы O'Neil"));
      Form29->p_department->SetKeyValue(4);
      EXPECT_TRUE(SaveScreenshot(Form29, OutputPath(QStringLiteral("app_item_kind_editor.png"))));
      Form29->Button1->Click();
    });
    Form28->Button1->Click();
    EXPECT_FALSE(Form29->Showing());
    EXPECT_EQ(List()->RecordCount(), 7);

    Locate("Трубный прокат");
    Application->ProcessMessages();   // the book is the active window again
    const Integer RecNo = List()->RecNo();
    Later([&] {
      EXPECT_EQ(Form29->Tag(), 0);
      EXPECT_EQ(Std(Form29->Edit1->Text()), "Трубный прокат");
      EXPECT_EQ(Form29->p_department->KeyValue().AsInteger(), 4);
      Form29->p_department->SetKeyValue(5);
      Form29->Button1->Click();
    });
    DoubleClickGridCell(Form28->DBGridEh1, 0, CurrentGridRow(Form28->DBGridEh1));
    EXPECT_EQ(List()->RecNo(), RecNo) << "the list comes back on its row";
    EXPECT_EQ(Caption(), "Трубный прокат");
  });
  EXPECT_EQ(Kind("s_caption like 'Метизы%'"), "Метизы O'Neil|4");
  EXPECT_EQ(Kind("id = 2"), "Трубный прокат|5");
  EXPECT_TRUE(Boxes.empty());
}

// "No" keeps everything; a kind its items still name stays, with the
// server's refusal; an unused kind goes and the list keeps its place.
TEST_F(ItemKinds, DeleteAsksFirst)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into cmn_inventory_items.nomenclature(id, s_caption, id_department) values (50, 'Пустой вид', 6)");
  ShowBook([&] {
    Locate("Пустой вид");
    const Integer RecNo = List()->RecNo();
    Answer = [](const TMessageBoxRequest&) { return IDNO; };
    Form28->Button3->Click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Std(Boxes[0].Text), "Удалить строку?");
    EXPECT_EQ(Std(Boxes[0].Caption), "Удаление");
    EXPECT_EQ(Caption(), "Пустой вид");

    Answer = [](const TMessageBoxRequest&) { return IDYES; };
    Form28->Button3->Click();
    EXPECT_EQ(List()->RecNo(), RecNo);
    EXPECT_EQ(List()->RecordCount(), 6);

    Locate("Листовой прокат");
    EXPECT_THROW(Form28->Button3->Click(), Exception);
    EXPECT_EQ(Caption(), "Листовой прокат");
  });
  EXPECT_EQ(Kind("id = 50"), "<none>");
  EXPECT_EQ(Kind("id = 1"), "Листовой прокат|4");
}

TEST_F(ItemKinds, EmptyListIgnoresChangeDeleteAndTheCellButton)
{
  ShowBook([&] {
    Form28->Edit1->SetText(QStringLiteral("нет такого"));
    ASSERT_TRUE(List()->IsEmpty());
    Later([&] {
      if (Form29->Showing())
        Form29->Button2->Click();
      if (Form3->Showing())
        Form3->Button4->Click();
    });
    Form28->Button2->Click();
    Form28->Button3->Click();
    bool Handled = false;
    Form28->DBGridEh1Columns2CellButtons0Click(Form28, Handled);
    EXPECT_FALSE(Form29->Showing());
    EXPECT_FALSE(Form3->Showing());
    Form28->Edit1->Clear();
  });
  EXPECT_TRUE(Boxes.empty());
}

// The cell button shows the catalogue with only that kind's items, a search
// there stays within the kind, and a new item gets the kind preset. Once
// the catalogue closes, the shared item list is closed and unfiltered.
TEST_F(ItemKinds, CellButtonOpensTheCatalogueForThatKind)
{
  ShowBook([&] {
    Locate("Трубный прокат");
    bool Shown = false;
    WhenActive(Form3, [&] {
      Shown = true;
      TADOQuery* Items = DataModule6->inventory_items;
      EXPECT_EQ(Form3->Tag(), 0);
      EXPECT_EQ(Form3->NomId, 2);
      EXPECT_EQ(Items->RecordCount(), 2);
      for (Items->First(); !Items->Eof(); Items->Next())
        EXPECT_EQ(Items->FieldByName(QStringLiteral("id_nom"))->AsInteger(), 2);
      Form3->Edit1->SetText(QStringLiteral("60х40"));
      EXPECT_EQ(Items->RecordCount(), 1) << "the search stays within the kind";
      Form3->Edit1->SetText(QStringLiteral("лист"));
      EXPECT_EQ(Items->RecordCount(), 0);
      Form3->Edit1->Clear();
      EXPECT_EQ(Items->RecordCount(), 2);
      EXPECT_TRUE(SaveScreenshot(Form3, OutputPath(QStringLiteral("app_catalogue_of_a_kind.png"))));
      Later([&] {
        EXPECT_EQ(Form7->Tag(), 1);
        EXPECT_EQ(Form7->combo_nomenclature->KeyValue().AsInteger(), 2);
        Form7->Button2->Click();
      });
      Form3->Button1->Click();
      Form3->Button4->Click();
    });
    ClickGridCellButton(Form28->DBGridEh1, 2, CurrentGridRow(Form28->DBGridEh1));
    EXPECT_TRUE(Shown);
    EXPECT_FALSE(Form3->Showing());
    EXPECT_FALSE(DataModule6->inventory_items->Active());
    EXPECT_FALSE(DataModule6->inventory_items->Filtered());
    EXPECT_TRUE(DataModule6->inventory_items->Filter().isEmpty());
    EXPECT_EQ(Form3->NomId, -1);
  });
}

}  // namespace
