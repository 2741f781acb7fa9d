// HostileInputTest.cpp: what the new edit dialogs do with hostile input in
// each of their boxes: quotes and SQL reach the database as typed text,
// texts longer than their column, full-width digits, exponents and empty
// numbers get a clear message or their specified meaning, and a refused
// save keeps the dialog open with its text and writes nothing.
#include "tests/app/BooksTestSupport.h"

#include "app/Unit14.h"
#include "app/Unit2.h"
#include "app/Unit27.h"
#include "app/Unit29.h"
#include "app/Unit31.h"
#include "app/Unit58.h"
#include "app/Unit6.h"
#include "app/Unit7.h"
#include "platform/data/ADODB.h"
#include "platform/data/DBCtrls.h"

#include <QCoreApplication>

#include <tuple>

namespace {

using namespace apptest;

// One box of one dialog: how to show the dialog for a new row with every
// other box valid, and where the row it writes lands.
struct BoxUnderTest {
  const char* Name;
  TCustomForm* Dialog;
  TEdit* Box;
  TButton* Save;
  TButton* Cancel;
  std::function<void()> Prepare;
  const char* Table;
  const char* Column;   // the box's column, read back as text
  int Holds;            // characters the column holds; 0 for a number box
};

struct Input {
  const char* Label;
  String Text;
};

class HostileInput : public AppTest {
protected:
  void SetUp() override
  {
    AppTest::SetUp();
    LoadDemoData();
    StartClient();
    // The role editor is among the boxes: the approvers' book.
    SignedInUser.Rights.Roles = true;
  }
  static int Rows(const std::string& Table)
  {
    testsupport::OdbcSession Db;
    return std::stoi(*Db.Scalar("select count(*) from " + Table));
  }
  static std::string Newest(const std::string& Table, const std::string& Column)
  {
    testsupport::OdbcSession Db;
    return Db.Scalar("select " + Column + "::text from " + Table + " order by id desc limit 1").value_or("<null>");
  }
  std::vector<BoxUnderTest> Boxes_() const
  {
    auto Kind = [] {
      Form29->SetTag(1);
      Form29->Edit1->SetText(QStringLiteral("Вид"));
      Form29->cb_department->Open();
      Form29->p_department->SetKeyValue(4);
    };
    auto Role = [] {
      Form58->SetTag(1);
      Form58->Edit1->SetText(QStringLiteral("role"));
      Form58->Edit2->SetText(QStringLiteral("Роль"));
      Form58->CheckBox1->SetChecked(true);
    };
    auto Item = [] {
      Form7->SetTag(1);
      Form7->msm->Open();
      Form7->operation_state->Open();
      Form7->nomenclature->Open();
      Form7->Edit1->SetText(QStringLiteral("Изделие"));
      for (TEdit* E : {Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6})
        E->SetText(QStringLiteral("1"));
      Form7->cb_msm->SetKeyValue(4);
      Form7->cb_operation_state->SetKeyValue(2);
      Form7->combo_nomenclature->SetKeyValue(4);
    };
    auto Department = [] {
      Form31->SetTag(1);
      Form31->Edit2->Clear();
    };
    auto Position = [] {
      Form27->SetTag(1);
      Form27->Edit2->Clear();
    };
    auto Contractor = [] {
      Form14->SetTag(1);
      Form14->Edit2->SetText(QStringLiteral("К"));   // the short name is required too
      for (TEdit* E : {Form14->Edit3, Form14->Edit4})
        E->Clear();
    };
    auto Worker = [] {
      Form2->SetTag(1);
      Form2->Edit2->SetText(QStringLiteral("И"));
      Form2->Edit3->SetText(QStringLiteral("И"));
      // The demo's turner of workshop 2, an ordinary role.
      const std::tuple<TDBLookupComboBox*, TADOTable*, int> Lists[] = {
        {Form2->LCB_staffpos, Form2->staffpos, 3}, {Form2->LCB_department, Form2->department, 2},
        {Form2->LCB_roles, Form2->roles, 1}};
      for (auto [Box, Table, Key] : Lists) {
        Table->Open();
        Box->SetKeyValue(Key);
      }
    };
    const char* Departments = "cmn_department.department";
    const char* Positions = "hrms_staffpos.staffpos";
    const char* Contractors = "cmn_contractor.jur_person";
    const char* Workers = "cmn_contractor.person";
    const char* Kinds = "cmn_inventory_items.nomenclature";
    const char* Roles = "adm_role.roles";
    const char* Items = "cmn_inventory_items.inventory_items";
    return {
      {"kind name", Form29, Form29->Edit1, Form29->Button1, Form29->Button2, Kind, Kinds, "s_caption", 254},
      {"role name", Form58, Form58->Edit2, Form58->Button5, Form58->Button4, Role, Roles, "s_caption", 254},
      {"role system name", Form58, Form58->Edit1, Form58->Button5, Form58->Button4, Role, Roles, "s_name", 30},
      {"item name", Form7, Form7->Edit1, Form7->Button1, Form7->Button2, Item, Items, "marka", 254},
      {"material use", Form7, Form7->Edit2, Form7->Button1, Form7->Button2, Item, Items, "massa", 0},
      {"length", Form7, Form7->Edit3, Form7->Button1, Form7->Button2, Item, Items, "width", 0},
      {"thickness", Form7, Form7->Edit4, Form7->Button1, Form7->Button2, Item, Items, "thick", 0},
      {"paint use", Form7, Form7->Edit5, Form7->Button1, Form7->Button2, Item, Items, "ral_cons", 0},
      {"mass", Form7, Form7->Edit6, Form7->Button1, Form7->Button2, Item, Items, "massa_kg", 0},
      {"department name", Form31, Form31->Edit1, Form31->Button1, Form31->Button2, Department, Departments,
       "s_caption", 254},
      {"position name", Form27, Form27->Edit1, Form27->Button1, Form27->Button2, Position, Positions, "s_caption",
       254},
      {"contractor full name", Form14, Form14->Edit1, Form14->Button5, Form14->Button6, Contractor, Contractors,
       "s_full_caption", 254},
      {"worker surname", Form2, Form2->Edit1, Form2->Button1, Form2->Button2, Worker, Workers, "s_second_name", 254},
    };
  }
};

// Each box, each input: either the row is written with exactly the text
// typed (or 0 for an empty number), or one message says what is wrong, the
// dialog stays open with the text and the table is unchanged.
TEST_F(HostileInput, EveryNewBoxTakesOrRefusesClearly)
{
  for (const BoxUnderTest& B : Boxes_()) {
    const String TooLong(B.Holds > 0 ? B.Holds + 1 : 255, B.Holds > 0 ? QChar(u'я') : QChar(u'9'));
    // As many characters as the column holds, one of them outside the
    // basic plane: two UTF-16 units, one character to the server.
    const String Full = String(B.Holds > 0 ? B.Holds - 1 : 0, QChar(u'я')) + QStringLiteral("🏭");
    const Input Inputs[] = {{"quote", QStringLiteral("'")},
                            {"statement end", QStringLiteral("';--")},
                            {"too long", TooLong},
                            {"full, with an emoji", Full},
                            {"full-width digits", QStringLiteral("１２３")},
                            {"exponent", QStringLiteral("1e309")},
                            {"empty", String()}};
    for (const Input& In : Inputs) {
      SCOPED_TRACE(std::string(B.Name) + ": " + In.Label);
      const bool NumberBox = B.Holds == 0;
      // What the box must do with it.
      String Refusal;
      if (In.Text.isEmpty())
        Refusal = NumberBox ? String() : QStringLiteral("Все поля должны быть заполнены!");
      else if (In.Label == std::string("too long"))
        Refusal = NumberBox ? QStringLiteral("не помещается") : QStringLiteral("можно ввести не более %1 символов").arg(B.Holds);
      else if (NumberBox && In.Label == std::string("exponent"))
        Refusal = QStringLiteral("не помещается");
      else if (NumberBox && In.Label != std::string("full-width digits"))
        Refusal = QStringLiteral("должно быть число");
      else if (B.Dialog == Form2 && In.Label == std::string("full, with an emoji"))
        Refusal = QStringLiteral("вместе можно ввести не более 252 символов");   // with " И И"
      const int Before = Rows(B.Table);
      Boxes.clear();
      bool StillOpen = false;
      String Kept;
      B.Prepare();
      B.Box->SetText(In.Text);
      Later([&] {
        B.Save->Click();
        QCoreApplication::processEvents();
        StillOpen = B.Dialog->ModalResult() == mrNone;
        Kept = B.Box->Text();
        if (StillOpen)
          B.Cancel->Click();
      });
      B.Dialog->ShowModal();
      if (Refusal.isEmpty()) {
        EXPECT_FALSE(StillOpen);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(Rows(B.Table), Before + 1);
        const std::string Stored = Newest(B.Table, B.Column);
        if (NumberBox)   // full-width digits read as the digits they are; an empty number is 0
          EXPECT_EQ(std::stod(Stored), In.Text.isEmpty() ? 0.0 : 123.0);
        else
          EXPECT_EQ(Stored, Std(In.Text));
      } else {
        EXPECT_TRUE(StillOpen);
        EXPECT_EQ(Kept, In.Text) << "the dialog keeps the text";
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_TRUE(Boxes[0].Text.contains(Refusal)) << Std(Boxes[0].Text);
        EXPECT_EQ(Std(Boxes[0].Caption), "Ошибка");
        EXPECT_EQ(Rows(B.Table), Before) << "nothing written";
      }
    }
  }
}

// The number boxes take every key that may stand in a number (digits of any
// width as plain ones, separators, signs, blanks, an exponent); other
// letters never reach them.
TEST_F(HostileInput, NumberBoxesFilterTypedCharacters)
{
  for (TEdit* Box : {Form7->Edit2, Form7->Edit3, Form7->Edit4, Form7->Edit5, Form7->Edit6}) {
    std::string Kept;
    for (QChar C : QStringLiteral("1a,2.'e-+３ ")) {
      QChar Key = C;
      Form7->Edit2KeyPress(Box, Key);
      if (!Key.isNull())
        Kept += QString(Key).toStdString();
    }
    EXPECT_EQ(Kept, "1,2.e-+3 ");
  }
  QChar Backspace(8);
  Form7->Edit2KeyPress(Form7->Edit2, Backspace);
  EXPECT_EQ(Backspace, QChar(8));
}

// Numbers are written as typed, with either separator, beyond what a
// floating value holds exactly; too many decimals are refused, not rounded.
TEST_F(HostileInput, NumbersAreStoredExactly)
{
  struct Case { const char* Typed; const char* Stored; const char* Refusal; };
  const Case Cases[] = {{"123456789012345,123456", "123456789012345.123456", nullptr},
                        {"0.5", "0.5", nullptr},
                        {",25", "0.25", nullptr},
                        {"7,", "7", nullptr},
                        {"1,2345678", nullptr, "не больше 6 знаков после запятой"},
                        {"1,2,3", nullptr, "должно быть число"},
                        {",", nullptr, "должно быть число"},
                        {"-1", nullptr, "число не меньше 0"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Boxes.clear();
    const int Before = Rows("cmn_inventory_items.inventory_items");
    for (const BoxUnderTest& B : Boxes_())
      if (B.Box == Form7->Edit3)
        B.Prepare();
    Form7->Edit3->SetText(QString::fromUtf8(C.Typed));
    Later([&] {
      Form7->Button1->Click();
      QCoreApplication::processEvents();
      if (Form7->ModalResult() == mrNone)
        Form7->Button2->Click();
    });
    Form7->ShowModal();
    if (C.Stored) {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(Newest("cmn_inventory_items.inventory_items", "width"), C.Stored);
    } else {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_TRUE(Boxes[0].Text.contains(QString::fromUtf8(C.Refusal))) << Std(Boxes[0].Text);
      EXPECT_EQ(Rows("cmn_inventory_items.inventory_items"), Before);
    }
  }
}

}  // namespace
