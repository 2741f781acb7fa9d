// DBGridEhToolCtrlsTestSupport.h: a list form's TDBGridEh over a table of the
// test server with the grid tools installed, as the client starts them.
#pragma once

#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <string>
#include <vector>

namespace tools_test {

using axisgrid_test::ExecAll;
using axisgrid_test::Find;
using axisgrid_test::OpenTestConnection;

inline void RegisterToolsTestClasses()
{
  RegisterDBClasses();
  RegisterADOClasses();
  RegisterDBCtrlsEhClasses();
  RegisterGridToolsEhClasses();
}

// The rows of the find table in their order.
inline const char* const FindSql = "select id, s_name, s_note, n_qty, s_hidden from tl_find order by id";

// Parts with texts that tell the matching rules apart; a hidden column
// holds a word no visible cell has.
inline void MakeFindTable()
{
  ExecAll({"drop table if exists tl_find",
           "create table tl_find (id int4 primary key, s_name varchar(40), s_note varchar(40), "
           "n_qty numeric(12,3), s_hidden varchar(20))",
           "insert into tl_find values "
           "(1, 'Болт М6', 'a cat sat', 1.5, 'x'), "
           "(2, 'болт м8', 'concatenate', 2, 'x'), "
           "(3, 'Гайка', 'Cat', 10, 'x'), "
           "(4, 'abcd', 'шайба', 1234.5, 'x'), "
           "(5, 'abc', 'болт в заметке', 7, 'секрет'), "
           "(6, 'cab', 'end', 8, 'x')"});
}

// A list form with its grid over Sql; Extra goes into the grid's
// properties before the columns.
inline std::string FindForm(const std::string& Sql, const std::string& Extra = "")
{
  return R"(object FindForm: TForm
  Left = 0
  Top = 0
  Caption = 'Список'
  ClientHeight = 300
  ClientWidth = 520
  object Grid: TDBGridEh
    Left = 8
    Top = 8
    Width = 500
    Height = 280
    DataSource = ItemsSource
    TabOrder = 0
)" + Extra + R"(    Columns = <
      item
        FieldName = 's_name'
        Title.Caption = 'Наименование'
        Width = 140
      end
      item
        FieldName = 's_note'
        Title.Caption = 'Примечание'
        Width = 140
      end
      item
        FieldName = 'n_qty'
        Title.Caption = 'Количество'
        Width = 90
      end
      item
        FieldName = 's_hidden'
        Title.Caption = 'Скрытое'
        Visible = False
        Width = 60
      end>
  end
  object ItemsSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      ')" + Sql + R"(')
  end
end
)";
}

// The ids of the dataset's records in their order; the first one current
// afterwards.
inline std::vector<Integer> Ids(TDataSet* DS)
{
  std::vector<Integer> R;
  DS->DisableControls();
  for (DS->First(); !DS->Eof(); DS->Next())
    R.push_back(DS->FieldByName(QStringLiteral("id"))->AsInteger());
  DS->First();
  DS->EnableControls();
  return R;
}

class ToolsGridTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterToolsTestClasses();
  }
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    GuiTest::TearDown();
  }
  // Reads the form over Sql, opens the query and shows the form.
  void Open(const std::string& Sql, const std::string& Extra = "")
  {
    Db = OpenTestConnection();
    Form = new TForm(Application, 0);
    ReadComponentFromText(QString::fromStdString(FindForm(Sql, Extra)), Form);
    Items = Find<TADOQuery>(Form, "Items");
    Items->SetConnection(Db.get());
    Grid = Find<TDBGridEh>(Form, "Grid");
    Items->Open();
    Form->Show();
    Application->ProcessMessages();
  }
  Integer CurrentId() { return Items->FieldByName(QStringLiteral("id"))->AsInteger(); }
  void GoToId(Integer Id)
  {
    ASSERT_TRUE(Items->Locate(QStringLiteral("id"), Id, TLocateOptions()));
  }
  String CurrentField() { return Grid->Columns()->Columns(Grid->SelectedIndex())->FieldName(); }
  void SelectField(const char* FieldName)
  {
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Columns(I)->FieldName() == QLatin1String(FieldName))
        Grid->SetSelectedIndex(I);
  }

  std::unique_ptr<TADOConnection> Db;
  TForm* Form = nullptr;
  TADOQuery* Items = nullptr;
  TDBGridEh* Grid = nullptr;
};

} // namespace tools_test
