// DBGridEhImpExpServerTest.cpp: tab text imported and pasted into a grid
// over a table of the test server, read back from the server.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "platform/gui/Clipbrd.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"

#include <gtest/gtest.h>

using namespace impexp_test;

namespace {

class DBGridEhImpExpServerTest : public ImpExpGridTest {
protected:
  void SetUp() override
  {
    ImpExpGridTest::SetUp();
    RegisterDBGridEhImpExpEh();
    tools_test::ExecAll({"drop table if exists imp_cells",
                         "create table imp_cells (id int4 primary key, s_name varchar(40), n_price numeric(12,2),"
                         " d_made date, s_note text)"});
  }
  void TearDown() override
  {
    ImpExpGridTest::TearDown();
    Query.reset();
  }
  // The grid over a query of the table, nothing selected, at its first column.
  TDBGridEh* ShowServerGrid()
  {
    Db = tools_test::OpenTestConnection();
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(U("select id, s_name, n_price, d_made, s_note from imp_cells order by id"));
    Query->Open();
    TDBGridEh* G = ShowGrid(Query.get());
    G->Selection()->SetSelectionType(gstNon);
    G->SetSelectedIndex(0);
    return G;
  }
  static std::vector<std::string> ServerRows()
  {
    const std::string All = axisgrid_test::Stored(
      "select coalesce(string_agg(concat_ws('|', id, coalesce(s_name, '<null>'), coalesce(n_price::text, '<null>'),"
      " coalesce(d_made::text, '<null>'), coalesce(s_note, '<null>')), ';' order by id), '') from imp_cells");
    std::vector<std::string> R;
    for (const QString& Row : QString::fromStdString(All).split(u';', Qt::SkipEmptyParts))
      R.push_back(Row.toStdString());
    return R;
  }
  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
};

// An empty cell is no value: every field of it is Null on the server, text
// fields too; a cell of blanks is the text it holds.
TEST_F(DBGridEhImpExpServerTest, EmptyCellsAreStoredAsNull)
{
  const QByteArray Text = "1\t\t\t\t\r\n"
                          "2\tБолт\t\t\t\r\n"
                          "3\t\t1.5\t01.02.2024\tзаметка\r\n"
                          "4\t \t\t\t  \r\n"
                          "5\r\n";
  const std::vector<std::string> Expected = {"1|<null>|<null>|<null>|<null>", "2|Болт|<null>|<null>|<null>",
                                             "3|<null>|1.50|2024-02-01|заметка", "4| |<null>|<null>|  ",
                                             "5|<null>|<null>|<null>|<null>"};
  for (const char* Path : {"file", "clipboard"}) {
    SCOPED_TRACE(Path);
    tools_test::ExecAll({"delete from imp_cells"});
    TDBGridEh* G = ShowServerGrid();
    TBoxAnswers Box({IDNO});
    if (std::string(Path) == "file") {
      TBytesStream S(Text);
      ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsText>(), G, &S, false);
    } else {
      Clipboard()->SetAsText(QString::fromUtf8(Text));
      PasteDBGridEhFromClipboardProc(G, false);
    }
    EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
    EXPECT_EQ(ServerRows(), Expected);
    delete Form;
    Form = nullptr;
    Sources.clear();
    Query.reset();
  }
}

} // namespace
