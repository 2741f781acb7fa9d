// LookupTestSupport.h: a form over two tables of the test server for the
// lookup controls: warehouses (the list) and documents that keep a
// warehouse's key, read through the client's own queries.
#pragma once

#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/data/ADODB.h"
#include "platform/gui/StdCtrls.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lookup_test {

inline QString S(const char* Utf8) { return QString::fromUtf8(Utf8); }

inline std::unique_ptr<TADOConnection> OpenTestConnection()
{
  auto Db = std::make_unique<TADOConnection>(nullptr);
  Db->SetLoginPrompt(false);
  Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db->Open();
  return Db;
}

// Warehouses in key order: the first rows are what a wildcard read into the
// typed text would find first.
inline void MakeLookupTables()
{
  testsupport::OdbcSession S;
  S.Exec("drop table if exists lk_doc");
  S.Exec("drop table if exists lk_warehouse");
  S.Exec("create table lk_warehouse (id int4 primary key, s_caption varchar(60) not null, s_city varchar(40),"
         " n_type int4)");
  S.Exec("insert into lk_warehouse values"
         " (1, 'Abcde', 'Тверь', 2), (2, 'Abd', 'Тверь', 2), (3, 'Склад готовой продукции', 'Москва', 0),"
         " (4, 'склад сырья', 'Клин', 2), (5, '%скидка', 'Москва', 1), (6, '_резерв', 'Москва', 1),"
         " (7, '''Кавычки', 'Москва', 1), (8, '[Склад]', 'Тула', 1), (9, 'Ёмкости', 'Тула', 2),"
         " (10, 'John O''Neil', 'Тула', 2)");
  S.Exec("create table lk_doc (id int4 primary key, id_warehouse int4, s_note varchar(40))");
  S.Exec("insert into lk_doc values (1, 3, 'приход'), (2, 999, 'нет в списке'), (3, null, 'пусто')");
}

inline std::string Stored(const std::string& Sql)
{
  return testsupport::OdbcSession().Scalar(Sql).value_or("<null>");
}

// A form with a lookup combo box bound to a document's warehouse, and an
// edit beside it to click on.
class LookupFormTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterDBClasses();
    RegisterADOClasses();
    RegisterGridToolsEhClasses();
    MakeLookupTables();
    Db = OpenTestConnection();
    Warehouses = NewQuery("select id, s_caption, s_city, n_type from lk_warehouse order by id");
    Docs = NewQuery("select id, id_warehouse, s_note from lk_doc order by id");
    WarehouseSource = std::make_unique<TDataSource>(nullptr);
    WarehouseSource->SetDataSet(Warehouses.get());
    DocSource = std::make_unique<TDataSource>(nullptr);
    DocSource->SetDataSet(Docs.get());
    Warehouses->Open();
    Docs->Open();
    Form = new TForm(Application, 0);
    Form->SetBounds(100, 100, 420, 300);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(8, 250, 120, 24);
  }
  void TearDown() override
  {
    Form->Hide();
    Application->ProcessMessages();
    delete Form;
    Form = nullptr;
    DocSource.reset();
    WarehouseSource.reset();
    Docs.reset();
    Warehouses.reset();
    GuiTest::TearDown();
  }
  std::unique_ptr<TADOQuery> NewQuery(const char* Sql)
  {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Db.get());
    Q->SQL()->SetText(S(Sql));
    return Q;
  }
  void ShowForm()
  {
    Form->Show();
    Application->ProcessMessages();
  }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Warehouses, Docs;
  std::unique_ptr<TDataSource> WarehouseSource, DocSource;
  TForm* Form = nullptr;
  TEdit* Other = nullptr;
};

} // namespace lookup_test
