// DBGridEhTypedNumbersTest.cpp: numbers typed key by key into the data
// grid's cell, the axis grid's cell and the data-aware edit over every kind
// of number column of the test server: each text is kept as typed, then
// stored exactly (read back from the server) or refused with a Russian
// message naming the column and its limit.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/editors/DBCtrlsEh.h"
#include "platform/gui/StdCtrls.h"
#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct TColumn {
  const char* Field;
  const char* Title;
  const char* Range;   // the limit an out-of-range refusal names
  const char* Scale;   // the decimals a too-fine refusal names
};

const TColumn Columns[] = {
  {"n_i2", "Малое", "от -32768 до 32767", ""},
  {"n_i4", "Количество", "от -2147483648 до 2147483647", ""},
  {"n_i8", "Большое", "от -9223372036854775808 до 9223372036854775807", ""},
  {"n_n12", "Цена", "от -9999999999,99 до 9999999999,99", "2"},
  {"n_n30", "Точное", "от -99999999999999999999,9999999999 до 99999999999999999999,9999999999", "10"},
  {"n_f8", "Дробное", "", ""},
};

// What a text gives in each column, in the order above: the server's text of
// the value stored, or a refusal: !N not a number, !I not a whole number,
// !R beyond the range, !D too many decimals, !G too many digits for a float.
struct TCase {
  const char* Typed;
  const char* Outcome[6];
};

const TCase Cases[] = {
  {"-", {"!N", "!N", "!N", "!N", "!N", "!N"}},
  {"-5", {"-5", "-5", "-5", "-5.00", "-5.0000000000", "-5"}},
  {"-0", {"0", "0", "0", "0.00", "0.0000000000", "-0"}},   // a float keeps the sign of its zero
  {"\u22125", {"-5", "-5", "-5", "-5.00", "-5.0000000000", "-5"}},
  {"1e5", {"!R", "100000", "100000", "100000.00", "100000.0000000000", "100000"}},
  {"1e20", {"!R", "!R", "!R", "!R", "!R", "1e+20"}},
  {"1,005", {"!I", "!I", "!I", "!D", "1.0050000000", "1.005"}},
  {"1.5", {"!I", "!I", "!I", "1.50", "1.5000000000", "1.5"}},
  {"1 234,5", {"!I", "!I", "!I", "1234.50", "1234.5000000000", "1234.5"}},
  {"1\u00A0234,5", {"!I", "!I", "!I", "1234.50", "1234.5000000000", "1234.5"}},
  {"1\u202F234,5", {"!I", "!I", "!I", "1234.50", "1234.5000000000", "1234.5"}},
  {"123456789012345678901234567890", {"!R", "!R", "!R", "!R", "!R", "!G"}},
};

String Refusal(const TColumn& C, char Why, const String& Text)
{
  const String Title = QString::fromUtf8(C.Title);
  switch (Why) {
  case 'N': return QStringLiteral("В поле \"%1\" должно быть число, а введено \"%2\".").arg(Title, Text);
  case 'I': return QStringLiteral("В поле \"%1\" должно быть целое число, а введено \"%2\".").arg(Title, Text);
  case 'R':
    return QStringLiteral("Число \"%2\" не помещается в поле \"%1\" (можно %3).")
      .arg(Title, Text, QString::fromUtf8(C.Range));
  case 'D':
    return QStringLiteral("В поле \"%1\" не больше %3 знаков после запятой, а введено \"%2\".")
      .arg(Title, Text, QString::fromUtf8(C.Scale));
  default:
    return QStringLiteral("В поле \"%1\" не больше 15 значащих цифр, а введено \"%2\".").arg(Title, Text);
  }
}

enum TBox { bxDataGrid, bxAxisGrid, bxEdit };

class TypedNumbersTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    axisgrid_test::RegisterTestClasses();
    RegisterDBGridEhClasses();
    axisgrid_test::ExecAll({"drop table if exists tn_cell",
                            "create table tn_cell (id int4 primary key, n_i2 int2, n_i4 int4, n_i8 int8,"
                            " n_n12 numeric(12,2), n_n30 numeric(30,10), n_f8 float8)",
                            "insert into tn_cell (id) values (1)"});
    Db = axisgrid_test::OpenTestConnection();
    Items = std::make_unique<TADOQuery>(nullptr);
    Items->SetConnection(Db.get());
    Items->SQL()->SetText(QStringLiteral("select id, n_i2, n_i4, n_i8, n_n12, n_n30, n_f8 from tn_cell"));
    Items->Open();
    Label();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Items.get());
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 700, 500);
    DataGrid = new TDBGridEh(Form);
    DataGrid->SetParent(Form);
    DataGrid->SetBounds(8, 8, 680, 150);
    DataGrid->SetDataSource(Source.get());
    AxisGrid = new axisgrid_test::TEditTestGridEh(Form);
    AxisGrid->SetParent(Form);
    AxisGrid->SetBounds(8, 170, 680, 150);
    AxisGrid->SetDataSource(Source.get());
    AxisGrid->SetOptions(AxisGrid->Options() + TGridOptionsEh{goEditingEh});
    for (const TColumn& C : Columns) {
      DataGrid->Columns()->Add()->SetFieldName(QString::fromUtf8(C.Field));
      AxisGrid->AxisBars()->Add()->SetFieldName(QString::fromUtf8(C.Field));
    }
    Edit = new TDBEditEh(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 340, 200, 24);
    Edit->SetDataSource(Source.get());
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(8, 380, 200, 24);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    DataGrid->SetDataSource(nullptr);
    AxisGrid->SetDataSource(nullptr);
    Edit->SetDataSource(nullptr);
    Form->Hide();
    Application->ProcessMessages();
    delete Form;
    Source.reset();
    Items.reset();
    GuiTest::TearDown();
  }
  // The columns' names as the person sees them; the fields are made anew
  // each time the query opens.
  void Label()
  {
    for (const TColumn& C : Columns)
      Items->FieldByName(QString::fromUtf8(C.Field))->SetDisplayLabel(QString::fromUtf8(C.Title));
  }
  // Types Text key by key into the box's place for column Index; returns the
  // text the box then holds.
  String TypeInto(TBox Box, Integer Index, const String& Text)
  {
    TWinControl* Target = nullptr;
    if (Box == bxDataGrid) {
      DataGrid->SetSelectedIndex(Index);
      DataGrid->SetFocus();
      Target = DataGrid;
    } else if (Box == bxAxisGrid) {
      AxisGrid->SetSelectedIndex(Index);
      AxisGrid->SetFocus();
      AxisGrid->ShowEditor();
      AxisGrid->InplaceEditor()->SelectAll();
      Target = AxisGrid;
    } else {
      Edit->SetDataField(QString::fromUtf8(Columns[Index].Field));
      Edit->SetFocus();
      Edit->SelectAll();
      Target = Edit;
    }
    Application->ProcessMessages();
    for (QChar Ch : Text) {
      gui_test::Type(Target, QString(Ch));
      Application->ProcessMessages();
    }
    if (Box == bxDataGrid)
      return DataGrid->InplaceEditor() ? DataGrid->InplaceEditor()->Text() : String();
    if (Box == bxAxisGrid)
      return AxisGrid->InplaceEditor()->Text();
    return Edit->Text();
  }
  // Leaves the box for another and posts the record; the refusal's text.
  String Leave(TBox Box)
  {
    String Message;
    Application->OnException = [&](TObject*, const Exception& E) { Message = E.Message(); };
    try {
      if (Box == bxDataGrid)
        DataGrid->UpdateData();
      else if (Box == bxAxisGrid)
        AxisGrid->UpdateData();
      else
        Other->SetFocus();
      Application->ProcessMessages();
      if (Message.isEmpty() && Items->State() != dsBrowse)
        Items->Post();
    } catch (const Exception& E) {
      Message = E.Message();
    }
    Application->OnException = nullptr;
    return Message;
  }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Items;
  std::unique_ptr<TDataSource> Source;
  TForm* Form = nullptr;
  TDBGridEh* DataGrid = nullptr;
  axisgrid_test::TEditTestGridEh* AxisGrid = nullptr;
  TDBEditEh* Edit = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(TypedNumbersTest, EachTypedNumberIsStoredExactlyOrRefusedNamingTheColumnAndLimit)
{
  const char* BoxNames[] = {"data grid", "axis grid", "data-aware edit"};
  for (TBox Box : {bxDataGrid, bxAxisGrid, bxEdit})
    for (const TCase& C : Cases)
      for (Integer I = 0; I < Integer(std::size(Columns)); ++I) {
        const TColumn& Col = Columns[I];
        const String Typed = QString::fromUtf8(C.Typed);
        SCOPED_TRACE(testing::Message() << BoxNames[Box] << ", '" << C.Typed << "' into " << Col.Field);
        const std::string Query = std::string("select ") + Col.Field + "::text from tn_cell where id = 1";
        // The grids' editors show a typed point as the decimal comma.
        const String Shown = Box == bxEdit ? Typed : String(Typed).replace(u'.', u',');
        EXPECT_EQ(TypeInto(Box, I, Typed).toStdString(), Shown.toStdString()) << "every key kept";
        const String Message = Leave(Box);
        const std::string Outcome = C.Outcome[I];
        if (Outcome[0] == '!') {
          EXPECT_EQ(Message.toStdString(), Refusal(Col, Outcome[1], Shown).toStdString());
          EXPECT_EQ(axisgrid_test::Stored(Query), "<null>");
          const String Kept = Box == bxDataGrid ? DataGrid->InplaceEditor()->Text()
                              : Box == bxAxisGrid ? AxisGrid->InplaceEditor()->Text()
                                                  : Edit->Text();
          EXPECT_EQ(Kept.toStdString(), Shown.toStdString()) << "the text stays as typed";
        } else {
          EXPECT_EQ(Message.toStdString(), "");
          EXPECT_EQ(axisgrid_test::Stored(Query), Outcome);
        }
        if (Items->State() != dsBrowse)
          Items->Cancel();
        DataGrid->HideEditor();
        AxisGrid->HideEditor();
        axisgrid_test::ExecAll({"update tn_cell set n_i2 = null, n_i4 = null, n_i8 = null, n_n12 = null,"
                                " n_n30 = null, n_f8 = null"});
        Items->Requery();
        Label();
      }
}

// NaN typed into a numeric of no Currency form reaches the server as its
// NaN, which it sums.
TEST_F(TypedNumbersTest, NaNTypedIntoANumericReachesTheServerAsItsNaN)
{
  const char* BoxNames[] = {"data grid", "axis grid", "data-aware edit"};
  for (TBox Box : {bxDataGrid, bxAxisGrid, bxEdit})
    for (const char* Typed : {"NaN", "nan"}) {
      SCOPED_TRACE(testing::Message() << BoxNames[Box] << ", '" << Typed << "'");
      EXPECT_EQ(TypeInto(Box, 4, QString::fromUtf8(Typed)).toStdString(), Typed) << "every key kept";
      EXPECT_EQ(Leave(Box).toStdString(), "");
      EXPECT_EQ(axisgrid_test::Stored("select n_n30::text from tn_cell where id = 1"), "NaN");
      EXPECT_EQ(axisgrid_test::Stored("select sum(n_n30)::text from tn_cell"), "NaN");
      EXPECT_EQ(Items->FieldByName(QStringLiteral("n_n30"))->AsString().toStdString(), "NaN");
      if (Items->State() != dsBrowse)
        Items->Cancel();
      DataGrid->HideEditor();
      AxisGrid->HideEditor();
      axisgrid_test::ExecAll({"update tn_cell set n_n30 = null"});
      Items->Requery();
      Label();
    }
}

} // namespace
