// DBGridKeysTestSupport.h: a list form over ten parts of the test server
// with five visible columns, for the grid's selection, keys and search; the
// user's keys go through the window system's path.
#pragma once

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <string>
#include <vector>

namespace dbgrid_keys_test {

using dbgrid_test::ExecAll;
using dbgrid_test::Find;
using dbgrid_test::OpenTestConnection;

// The ten parts, in id order; their quantities run in another order.
inline void MakePartsTable()
{
  // Dropping first gives each test the same ten rows. The quantities are 1 to 10 with none
  // repeated, so sorting by n_qty has one right answer: ids 4, 6, 2, 8, 10, 9, 1, 7, 3, 5.
  ExecAll({
    "drop table if exists kb_part",
    "create table kb_part (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), s_note varchar(40),"
    " n_price numeric(12,2), d_made date)",
    "insert into kb_part values"
    " (1, 'Анкер', 7, 'a1', 10.5, '2026-01-01'), (2, 'Болт', 3, 'a2', 2, '2026-01-02'),"
    " (3, 'Винт', 9, 'a3', 1.25, '2026-01-03'), (4, 'Гайка', 1, 'a4', 0.5, '2026-01-04'),"
    " (5, 'Гвоздь', 10, 'a5', 0.1, '2026-01-05'), (6, 'Дюбель', 2, 'a6', 3, '2026-01-06'),"
    " (7, 'Ерш', 8, 'a7', 40, '2026-01-07'), (8, 'Жиклёр', 4, 'a8', 15, '2026-01-08'),"
    " (9, 'Заклёпка', 6, 'a9', 0.75, '2026-01-09'), (10, 'Кабель', 5, 'a10', 99, '2026-01-10')",
  });
}

// The form with the grid's Options and any further properties.
inline std::string KeysForm(const std::string& Options, const std::string& Extra = "",
                            const std::string& Sql = "select id, s_name, n_qty, s_note, n_price, d_made from kb_part order by id")
{
  // The arguments are spliced in as they are. Options is a comma list without brackets. Extra
  // lands just before Columns, so it must be whole property lines, each ended by a line break, or
  // its last line runs into Columns. Sql sits inside a quoted string, so a quote in it must be
  // doubled.
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  Caption = 'Номенклатура'
  ClientHeight = 340
  ClientWidth = 560
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 540
    Height = 320
    TabOrder = 0
    Options = [)" + Options + R"(]
    DataSource = PartsSource
)" + Extra + R"(    Columns = <
      item
        FieldName = 's_name'
        Title.Caption = 'Наименование'
        Width = 120
      end
      item
        FieldName = 'n_qty'
        Title.Caption = 'Количество'
        Width = 80
      end
      item
        FieldName = 's_note'
        Title.Caption = 'Примечание'
        Width = 80
      end
      item
        FieldName = 'n_price'
        Title.Caption = 'Цена'
        Width = 80
      end
      item
        FieldName = 'd_made'
        Title.Caption = 'Дата'
        Width = 90
      end>
  end
  object PartsSource: TDataSource
    DataSet = Parts
  end
  object Parts: TADOQuery
    SQL.Strings = (
      ')" + Sql + R"(')
  end
end
)";
}

// Cell mode: the cursor stands on one cell, which can be edited, while several records can be
// selected.
inline const char* MultiSelectOptions =
    "dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, "
    "dgCancelOnExit, dgMultiSelect";
// Differs from the set above only in having dgRowSelect in place of dgEditing.
inline const char* RowSelectOptions =
    "dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, "
    "dgCancelOnExit, dgMultiSelect";

// A test calls Open once before the other helpers, since Grid and Parts are null until then.
class KeysTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    // The form's text names its components by class, so the classes must be known before Open
    // reads it.
    dbgrid_test::RegisterTestClasses();
    MakePartsTable();
  }
  void TearDown() override
  {
    // The query goes with the form while Db is still alive; a test that never called Open deletes
    // a null pointer, which does nothing.
    delete Form;
    Form = nullptr;
    GuiTest::TearDown();
  }
  // The form read, shown with its query open and the focus in the grid.
  void Open(const std::string& Options, const std::string& Extra = "", const std::string& Sql = "")
  {
    Db = OpenTestConnection();
    Form = new dbgrid_test::TItemsForm(Application, 0);
    // An empty Sql leaves KeysForm its own default query.
    ReadComponentFromText(
        QString::fromStdString(Sql.empty() ? KeysForm(Options, Extra) : KeysForm(Options, Extra, Sql)), Form);
    Parts = Find<TADOQuery>(Form, "Parts");
    // The form's text gives the query no connection, so it is set here, before Parts opens.
    Parts->SetConnection(Db.get());
    Form->Parts = Parts;
    Grid = Find<TDBGridEh>(Form, "DBGridEh1");
    Parts->Open();
    Form->Show();
    // Focus comes after Show, as a hidden window cannot take it.
    Grid->SetFocus();
    Application->ProcessMessages();
  }
  void Press(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString& Text = QString())
  {
    gui_test::Key(Grid, QtKey, Mods, Text);
    Application->ProcessMessages();
  }
  // Mods has no default here, so a repeat count is always given with its modifiers: three
  // arguments with a number second.
  void Press(int QtKey, int Times, Qt::KeyboardModifiers Mods)
  {
    for (int I = 0; I < Times; ++I)
      Press(QtKey, Mods);
  }
  Integer CurrentId() { return Parts->FieldByName(QStringLiteral("id"))->AsInteger(); }
  // The ids of the selected records, as a form walks SelectedRows.
  std::vector<Integer> SelectedIds()
  {
    std::vector<Integer> Ids;
    // Reading the ids moves the query's own cursor, so the current record is saved and restored;
    // the ids keep the order of SelectedRows.
    const TBookmark Saved = Parts->Bookmark();
    TBookmarkListEh* Rows = Grid->SelectedRows();
    for (Integer I = 0; I < Rows->Count(); ++I) {
      Parts->GotoBookmark(Rows->Items(I));
      Ids.push_back(CurrentId());
    }
    Parts->GotoBookmark(Saved);
    return Ids;
  }
  // The ids in the order the grid shows them.
  std::vector<Integer> ShownIds()
  {
    std::vector<Integer> Ids;
    const TBookmark Saved = Parts->Bookmark();
    // Walks the whole query, so records scrolled out of the grid's view are included.
    for (Parts->First(); !Parts->Eof(); Parts->Next())
      Ids.push_back(CurrentId());
    Parts->GotoBookmark(Saved);
    return Ids;
  }
  // Locate's result is not passed on, so Id should be one the query returns.
  void GoToId(Integer Id) { Parts->Locate(QStringLiteral("id"), Variant(Id), {}); }

  // Outlives the form, which TearDown deletes before the fixture's members go.
  std::unique_ptr<TADOConnection> Db;
  dbgrid_test::TItemsForm* Form = nullptr;
  // Found inside Form by name, like Grid, and not deleted separately.
  TADOQuery* Parts = nullptr;
  TDBGridEh* Grid = nullptr;
};

} // namespace dbgrid_keys_test
