// DBGridEhImpExpServerTest.cpp: tab text imported and pasted into a grid
// over a table of the test server, read back from the server.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "platform/gui/Clipbrd.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>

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
  // The form, its sources and the query go, the connection stays.
  void CloseServerGrid()
  {
    delete Form;
    Form = nullptr;
    Sources.clear();
    Query.reset();
  }
  // The grid over a query of the table, nothing selected, at its first column.
  TDBGridEh* ShowServerGrid(const char* Sql = "select id, s_name, n_price, d_made, s_note from imp_cells order by id")
  {
    Db = tools_test::OpenTestConnection();
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(U(Sql));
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
  // Text imported as a file, or pasted from the clipboard, into G.
  static void ImportInto(TDBGridEh* G, const char* Path, const QByteArray& Text)
  {
    if (std::string(Path) == "file") {
      TBytesStream S(Text);
      ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsText>(), G, &S, false);
    } else if (std::string(Path) == "clipboard as it is") {
      PasteDBGridEhFromClipboardProc(G, false);
    } else {
      Clipboard()->SetAsText(QString::fromUtf8(Text));
      PasteDBGridEhFromClipboardProc(G, false);
    }
  }
  // The same, answering with the message of the refusal ("" when none).
  static String ImportMessage(TDBGridEh* G, const char* Path, const QByteArray& Text)
  {
    try {
      ImportInto(G, Path, Text);
    } catch (const Exception& E) {
      return E.Message();
    }
    return String();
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
    ImportInto(G, Path, Text);
    EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
    EXPECT_EQ(ServerRows(), Expected);
    CloseServerGrid();
  }
}

// A pasted or imported block is stored whole or not at all. Three rows with
// a bad price in the second: No leaves the server as it was (an existing
// row read over and rows appended alike) and the grid shows what the
// server holds; Yes stores all three; a row the server refuses takes the
// whole block with it.
TEST_F(DBGridEhImpExpServerTest, BlockIsStoredWholeOrNotAtAll)
{
  const QByteArray BadSecond = "1\tБолт\t1.5\t01.02.2024\tx\r\n2\tГайка\tabc\t\t\r\n3\tВинт\t2.5\t\t";
  const QByteArray KeyTwice = "1\tБолт\t1.5\r\n2\tГайка\t2\r\n1\tВинт\t3";
  struct TCase {
    const char* Name;
    const char* Seed;   // rows on the server before; the grid stands on the first
    QByteArray Text;
    Integer Answer;
    std::vector<std::string> Stored;   // empty: as before
    bool Raises;
  };
  const TCase Cases[] = {
    {"No, into an empty table", nullptr, BadSecond, IDNO, {}, true},
    {"No, over an existing row and appended", "(10, 'Шайба', 0.5, '2020-01-01', 'старая')", BadSecond, IDNO, {}, true},
    {"Yes stores every row", "(10, 'Шайба', 0.5, '2020-01-01', 'старая')", BadSecond, IDYES,
     {"1|Болт|1.50|2024-02-01|x", "2|Гайка|<null>|<null>|<null>", "3|Винт|2.50|<null>|<null>"}, false},
    {"a key the server refuses", "(10, 'Шайба', 0.5, '2020-01-01', 'старая')", KeyTwice, IDYES, {}, true},
  };
  for (const TCase& C : Cases)
    for (const char* Path : {"file", "clipboard"}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + Path);
      tools_test::ExecAll({"delete from imp_cells"});
      if (C.Seed)
        tools_test::ExecAll({(std::string("insert into imp_cells values ") + C.Seed).c_str()});
      const std::vector<std::string> Before = ServerRows();
      TDBGridEh* G = ShowServerGrid();
      TBoxAnswers Box({C.Answer});
      bool Raised = false;
      try {
        ImportInto(G, Path, C.Text);
      } catch (const Exception&) {
        Raised = true;
      }
      EXPECT_EQ(Raised, C.Raises);
      const std::vector<std::string> Expected = C.Stored.empty() ? Before : C.Stored;
      EXPECT_EQ(ServerRows(), Expected);
      EXPECT_EQ(Query->State(), dsBrowse);
      // The grid shows the server's rows, not what the block left in it.
      EXPECT_EQ(Rows(Query.get()).size(), Expected.size());
      if (C.Seed && C.Stored.empty()) {
        ASSERT_FALSE(Query->IsEmpty());
        EXPECT_EQ(Query->FieldByName(U("id"))->AsInteger(), 10);
        EXPECT_EQ(Query->FieldByName(U("s_name"))->AsString(), U("Шайба"));
        EXPECT_EQ(Query->FieldByName(U("s_note"))->AsString(), U("старая"));
      }
      CloseServerGrid();
    }
}

// Blank lines (those an editor leaves at a file's end, one between blocks)
// are no rows of Nulls; a row the server refuses is named by its line of
// the text, in Russian, and nothing of the block is stored.
TEST_F(DBGridEhImpExpServerTest, BlankLinesAreSkippedAndARefusedRowNamesItsLine)
{
  struct TCase {
    const char* Name;
    QByteArray Text;
    std::vector<std::string> Stored;
    const char* Refusal;   // the message (the server's words as the test server writes them); nullptr: none
  };
  const std::vector<std::string> OneRow = {"1|Болт|1.50|<null>|<null>"};
  const TCase Cases[] = {
    {"one row, blank lines after", "1\tБолт\t1.5\r\n\r\n\r\n", OneRow, nullptr},
    {"one row, a line end", "1\tБолт\t1.5\r\n", OneRow, nullptr},
    {"one row, no line end", "1\tБолт\t1.5", OneRow, nullptr},
    {"one row, a line of blanks after", "1\tБолт\t1.5\n   \n", OneRow, nullptr},
    {"blank lines at the end", "1\tБолт\t1.5\r\n2\tГайка\t2\r\n\r\n\r\n",
     {"1|Болт|1.50|<null>|<null>", "2|Гайка|2.00|<null>|<null>"}, nullptr},
    {"a line of blanks between", "1\tБолт\t1.5\n   \n2\tГайка\t2", {"1|Болт|1.50|<null>|<null>", "2|Гайка|2.00|<null>|<null>"},
     nullptr},
    {"a line of tabs and blanks between", "1\tБолт\t1.5\n\t \t\n2\tГайка\t2\n",
     {"1|Болт|1.50|<null>|<null>", "2|Гайка|2.00|<null>|<null>"}, nullptr},
    {"a blank line between", "1\tБолт\t1.5\n\n2\tГайка\t2\n", {"1|Болт|1.50|<null>|<null>", "2|Гайка|2.00|<null>|<null>"},
     nullptr},
    {"a key twice after a blank line", "1\tБолт\t1.5\r\n\r\n2\tГайка\t2\r\n1\tВинт\t3\r\n\r\n", {},
     "В строке 4 запись не сохранена: ERROR: duplicate key value violates unique constraint \"imp_cells_pkey\"\n"
     "DETAIL: Key (id)=(1) already exists."},
    {"a quoted line break before", "1\t\"Болт\nдлинный\"\t1.5\r\n1\tВинт\t3", {},
     "В строке 3 запись не сохранена: ERROR: duplicate key value violates unique constraint \"imp_cells_pkey\"\n"
     "DETAIL: Key (id)=(1) already exists."},
  };
  for (const TCase& C : Cases)
    for (const char* Path : {"file", "clipboard"}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + Path);
      tools_test::ExecAll({"delete from imp_cells"});
      TDBGridEh* G = ShowServerGrid();
      TBoxAnswers Box({IDNO});
      const String Message = ImportMessage(G, Path, C.Text);
      EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
      if (C.Refusal) {
        EXPECT_EQ(Message.toStdString(), C.Refusal);
      } else {
        EXPECT_EQ(Message.toStdString(), "");
      }
      EXPECT_EQ(ServerRows(), C.Stored);
      EXPECT_EQ(Query->State(), dsBrowse) << "no record left open";
      CloseServerGrid();
      EXPECT_EQ(ServerRows(), C.Stored) << "after the form is gone";
    }
}

// A value the client refuses is named by its line and column, and why, in
// Russian; No stores nothing of the block.
TEST_F(DBGridEhImpExpServerTest, ARefusedValueNamesItsLineAndColumn)
{
  struct TCase {
    const char* Name;
    QByteArray Text;
    const char* Message;
  };
  const TCase Cases[] = {
    {"not a number", "1\tБолт\t1.5\r\n\r\n2\tГайка\tabc\r\n",
     "Ошибка при вставке значения:\nВ строке 3: В поле \"Цена\" должно быть число, а введено \"abc\".\n\n"
     "Игнорировать ошибку?"},
    {"too many decimals, one row", "1\tБолт\t1,005",
     "Ошибка при вставке значения:\nВ строке 1: В поле \"Цена\" не больше 2 знаков после запятой, а введено "
     "\"1,005\".\n\nИгнорировать ошибку?"},
    {"beyond the column", "1\tБолт\t1\n2\tГайка\t12345678901,5",
     "Ошибка при вставке значения:\nВ строке 2: Число \"12345678901,5\" не помещается в поле \"Цена\" "
     "(можно от -9999999999,99 до 9999999999,99).\n\nИгнорировать ошибку?"},
  };
  for (const TCase& C : Cases)
    for (const char* Path : {"file", "clipboard"}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + Path);
      tools_test::ExecAll({"delete from imp_cells"});
      TDBGridEh* G = ShowServerGrid();
      TBoxAnswers Box({IDNO});
      bool Raised = false;
      try {
        ImportInto(G, Path, C.Text);
      } catch (const Exception&) {
        Raised = true;
      }
      EXPECT_TRUE(Raised);
      ASSERT_EQ(Box.Texts.size(), 1u);
      EXPECT_EQ(Box.Texts.front().toStdString(), C.Message);
      EXPECT_EQ(ServerRows(), std::vector<std::string>{});
      EXPECT_EQ(Query->State(), dsBrowse);
      CloseServerGrid();
    }
}

// Rows past the end of a list that takes no new records are not dropped in
// silence: the block is refused whole, naming where the rows stopped fitting.
TEST_F(DBGridEhImpExpServerTest, RowsPastAListThatTakesNoNewRecordsAreRefusedAloud)
{
  for (const char* Path : {"file", "clipboard"}) {
    SCOPED_TRACE(Path);
    tools_test::ExecAll({"delete from imp_cells", "insert into imp_cells (id, s_name) values (10, 'Шайба')"});
    TDBGridEh* G = ShowServerGrid();
    G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh});
    TBoxAnswers Box({IDNO});
    String Message;
    try {
      ImportInto(G, Path, "11\tБолт\t1.5\r\n12\tГайка\t2\r\n");
    } catch (const Exception& E) {
      Message = E.Message();
    }
    EXPECT_EQ(Message.toStdString(), "Вставка не выполнена, ничего не записано: строк от текущей до конца списка: 1, "
                                     "а записей во вставке: 2 (лишние начинаются в строке 2). В список нельзя добавлять "
                                     "записи.");
    EXPECT_EQ(ServerRows(), std::vector<std::string>{"10|Шайба|<null>|<null>|<null>"});
    EXPECT_EQ(Query->State(), dsBrowse);
    CloseServerGrid();
  }
}

// Whatever a paste or an import cannot put anywhere is refused before a
// value is stored, naming its line: records past the selected rows (rows
// selected or a rectangle), fields past the last column, text after a NUL.
// Nothing selected, the same three records read over three rows are stored.
TEST_F(DBGridEhImpExpServerTest, WhatCannotBeStoredIsRefusedNamingItsLine)
{
  enum TSelect { Nothing, Rows2, Rect2, All };
  struct TCase {
    const char* Name;
    TSelect Select;
    QByteArray Text;
    std::vector<std::string> Stored;   // empty: as before
    const char* Message;               // nullptr: none
  };
  const std::vector<std::string> Before = {"10|A|<null>|<null>|<null>", "11|B|<null>|<null>|<null>",
                                           "12|C|<null>|<null>|<null>"};
  const QByteArray Three = "20\tX\r\n21\tY\r\n22\tZ\r\n";
  const char* ThreeIntoTwo = "Вставка не выполнена, ничего не записано: выделено строк: 2, а записей во вставке: 3 "
                             "(лишние начинаются в строке 3). Выделите столько строк, сколько записей, или снимите "
                             "выделение.";
  const TCase Cases[] = {
    {"three records, nothing selected", Nothing, Three,
     {"20|X|<null>|<null>|<null>", "21|Y|<null>|<null>|<null>", "22|Z|<null>|<null>|<null>"}, nullptr},
    {"three records into two selected rows", Rows2, Three, {}, ThreeIntoTwo},
    {"three records into a rectangle of two rows", Rect2, Three, {}, ThreeIntoTwo},
    {"two records into two selected rows", Rows2, "20\tX\r\n21\tY\r\n",
     {"12|C|<null>|<null>|<null>", "20|X|<null>|<null>|<null>", "21|Y|<null>|<null>|<null>"}, nullptr},
    {"a field past the last column", Nothing, "20\tX\r\n21\tY\t1.5\t01.02.2024\tзам\tЛИШНЕЕ\r\n", {},
     "Вставка не выполнена, ничего не записано: в строке 2 поле 6 (\"ЛИШНЕЕ\") некуда вставить, столбцов для "
     "вставки: 5."},
    {"a field past the rectangle", Rect2, "20\tX\r\n21\tY\tлишнее\r\n", {},
     "Вставка не выполнена, ничего не записано: в строке 2 поле 3 (\"лишнее\") некуда вставить, столбцов для "
     "вставки: 2."},
    {"a blank field past the last column is no loss", Nothing, "20\tX\t\t\t\t\t\r\n",
     {"20|X|<null>|<null>|<null>", "11|B|<null>|<null>|<null>", "12|C|<null>|<null>|<null>"}, nullptr},
    {"four records over a whole list of three", All, "20\tX\r\n21\tY\r\n22\tZ\r\n23\tW\r\n", {},
     "Вставка не выполнена, ничего не записано: строк в списке: 3, а записей во вставке: 4 (лишние начинаются в "
     "строке 4). Выделенные столбцы или весь список принимают записи только в свои строки."},
    {"three records over a whole list of three", All, Three,
     {"20|X|<null>|<null>|<null>", "21|Y|<null>|<null>|<null>", "22|Z|<null>|<null>|<null>"}, nullptr},
    {"text after a NUL", Nothing, QByteArray("20\tX\r\n21\tY", 11) + QByteArray(1, '\0') + "Q\r\n22\tZ\r\n", {},
     "Неверный формат текста: в строке 2 стоит символ NUL, а за ним ещё текст; ничего не записано."},
    {"a NUL at the end", Nothing, QByteArray("20\tX\r\n", 6) + QByteArray(1, '\0'),
     {"11|B|<null>|<null>|<null>", "12|C|<null>|<null>|<null>", "20|X|<null>|<null>|<null>"}, nullptr},
  };
  for (const TCase& C : Cases)
    for (const char* Path : {"file", "clipboard"}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + Path);
      tools_test::ExecAll({"delete from imp_cells",
                           "insert into imp_cells (id, s_name) values (10, 'A'), (11, 'B'), (12, 'C')"});
      TDBGridEh* G = ShowServerGrid();
      G->SetAllowedSelections(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
      G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh});
      if (C.Select == Rows2) {
        TDBGridOptions O = G->Options();
        O.Include(dgMultiSelect);
        G->SetOptions(O);
        Query->First();
        G->SelectedRows()->SetCurrentRowSelected(true);
        Query->Next();
        G->SelectedRows()->SetCurrentRowSelected(true);
        ASSERT_EQ(G->Selection()->SelectionType(), gstRecordBookmarks);
      } else if (C.Select == Rect2) {
        Query->First();
        G->Selection()->Rect()->Select(0, Query->Bookmark(), false);
        Query->Next();
        G->Selection()->Rect()->Select(1, Query->Bookmark(), true);
        ASSERT_EQ(G->Selection()->SelectionType(), gstRectangle);
      } else if (C.Select == All) {
        G->Selection()->SelectAll();
        ASSERT_EQ(G->Selection()->SelectionType(), gstAll);
      }
      Query->First();
      TBoxAnswers Box({IDNO});
      const String Message = ImportMessage(G, Path, C.Text);
      EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
      EXPECT_EQ(Message.toStdString(), C.Message ? C.Message : "");
      std::vector<std::string> Expected = C.Stored.empty() ? Before : C.Stored;
      std::vector<std::string> Server = ServerRows();
      std::sort(Expected.begin(), Expected.end());
      std::sort(Server.begin(), Server.end());
      EXPECT_EQ(Server, Expected);
      EXPECT_EQ(Query->State(), dsBrowse);
      CloseServerGrid();
    }
}

// A pasted or imported value for a cell that cannot take it (its column or
// the grid read-only) is never dropped: it is refused naming its line and
// column; No stores nothing of the block, Yes goes on without it as the
// user chose. A value the cell already shows loses nothing and is no
// refusal (a copied row pasted back over itself).
TEST_F(DBGridEhImpExpServerTest, AValueForACellThatCannotTakeItIsRefusedNamingItsLineAndColumn)
{
  enum TLock { NoteColumn, NameColumn, WholeGrid };
  struct TCase {
    const char* Name;
    TLock Lock;
    const char* Seed;   // nullptr: an empty table
    QByteArray Text;
    Integer Answer;
    std::vector<std::string> Stored;   // empty: as before
    const char* Box;                   // nullptr: none asked
  };
  const char* Seed = "(1, 'A', 0.5, null, 'старая'), (2, 'B', null, null, null)";
  const TCase Cases[] = {
    {"a note into a new row, No", NoteColumn, nullptr, "1\tБолт\t1.5\t01.02.2024\tзаметка", IDNO, {},
     "Ошибка при вставке значения:\nВ строке 1: Значение \"заметка\" не вставить в столбец \"Примечание\": его "
     "нельзя изменить.\n\nИгнорировать ошибку?"},
    {"a note into a new row, Yes", NoteColumn, nullptr, "1\tБолт\t1.5\t01.02.2024\tзаметка", IDYES,
     {"1|Болт|1.50|2024-02-01|<null>"},
     "Ошибка при вставке значения:\nВ строке 1: Значение \"заметка\" не вставить в столбец \"Примечание\": его "
     "нельзя изменить.\n\nИгнорировать ошибку?"},
    {"a new name over an old one", NameColumn, Seed, "1\tA\t1.5\r\n2\tБолт\t2", IDNO, {},
     "Ошибка при вставке значения:\nВ строке 2: Значение \"Болт\" не вставить в столбец \"Наименование\": его "
     "нельзя изменить.\n\nИгнорировать ошибку?"},
    {"an empty cell over a name", NameColumn, Seed, "1\t\t1.5", IDNO, {},
     "Ошибка при вставке значения:\nВ строке 1: Значение \"\" не вставить в столбец \"Наименование\": его нельзя "
     "изменить.\n\nИгнорировать ошибку?"},
    {"the names the cells show", NameColumn, Seed, "1\tA\t1.5\r\n2\tB\t2",  IDNO,
     {"1|A|1.50|<null>|старая", "2|B|2.00|<null>|<null>"}, nullptr},
    {"a read-only grid", WholeGrid, Seed, "1\tA\t0,5\r\n2\tB\t7", IDNO, {},
     "Ошибка при вставке значения:\nВ строке 2: Значение \"7\" не вставить в столбец \"Цена\": его нельзя "
     "изменить.\n\nИгнорировать ошибку?"},
  };
  for (const TCase& C : Cases)
    for (const char* Path : {"file", "clipboard"}) {
      SCOPED_TRACE(std::string(C.Name) + ", " + Path);
      tools_test::ExecAll({"delete from imp_cells"});
      if (C.Seed)
        tools_test::ExecAll({(std::string("insert into imp_cells values ") + C.Seed).c_str()});
      const std::vector<std::string> Was = ServerRows();
      TDBGridEh* G = ShowServerGrid();
      if (C.Lock == WholeGrid)
        G->SetReadOnly(true);
      else
        G->Columns()->Columns(C.Lock == NoteColumn ? 4 : 1)->SetReadOnly(true);
      TBoxAnswers Box({C.Answer});
      ImportMessage(G, Path, C.Text);
      if (C.Box) {
        ASSERT_EQ(Box.Texts.size(), 1u);
        EXPECT_EQ(Box.Texts.front().toStdString(), C.Box);
      } else {
        EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
      }
      EXPECT_EQ(ServerRows(), C.Stored.empty() ? Was : C.Stored);
      EXPECT_EQ(Query->State(), dsBrowse);
      CloseServerGrid();
    }
}

// A clipboard holding only HTML (as a browser copies a table) pastes the
// cells of its tables by the user's Ctrl+V, and the menu offers the paste,
// a record per row, named by their row when refused; HTML without a table is
// told in Russian; a clipboard with nothing offers no paste and Ctrl+V does
// nothing, while the paste asked for directly says why.
TEST_F(DBGridEhImpExpServerTest, AnHtmlTableFromTheClipboardPastesAsItsCells)
{
  const auto Page = [](const char* Body) {
    return QByteArray("<html><head><meta charset=\"utf-8\"></head><body>") + Body + "</body></html>";
  };
  struct TCase {
    const char* Name;
    QByteArray Html;   // empty: the clipboard holds nothing
    std::vector<std::string> Stored;
    const char* Box;   // the question or the refusal shown; nullptr: none
  };
  const TCase Cases[] = {
    {"a table", Page("<table><tr><td>1</td><td>Болт</td><td>1.5</td></tr>"
                     "<tr><td>2</td><td>Гайка<br>M6 &amp; &laquo;x&raquo;</td><td> 2 </td><td>01.02.2024</td></tr>"
                     "<tr><td>3</td><td colspan=\"2\">Шайба</td></tr></table>"),
     {"1|Болт|1.50|<null>|<null>", "2|Гайка\nM6 & «x»|2.00|2024-02-01|<null>", "3|Шайба|<null>|<null>|<null>"},
     nullptr},
    {"a bad value in its second row", Page("<table><tr><td>1</td><td>Болт</td></tr><tr><td>x</td><td>Гайка</td></tr>"
                                           "</table>"),
     {},
     "Ошибка при вставке значения:\nВ строке 2: В поле \"Номер\" должно быть число, а введено \"x\".\n\n"
     "Игнорировать ошибку?"},
    {"no table", Page("<p>Болт</p>"), {}, "В буфере обмена HTML без таблицы: вставлять нечего."},
    {"nothing", QByteArray(), {}, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    tools_test::ExecAll({"delete from imp_cells"});
    TDBGridEh* G = ShowServerGrid();
    G->SetEditActions({geaCopyEh, geaPasteEh});
    G->SetFocus();
    Application->ProcessMessages();
    auto* Data = new QMimeData;
    if (!C.Html.isEmpty())
      Data->setData(QStringLiteral("text/html"), C.Html);
    QApplication::clipboard()->setMimeData(Data);
    // What the indicator's menu and the keys ask before they paste.
    EXPECT_EQ(G->CheckPasteAction(), !C.Html.isEmpty());
    TBoxAnswers Box({IDNO});
    gui_test::Key(G, Qt::Key_V, Qt::ControlModifier);
    if (C.Box) {
      ASSERT_EQ(Box.Texts.size(), 1u);
      EXPECT_EQ(Box.Texts.front().toStdString(), C.Box);
    } else {
      EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
    }
    EXPECT_EQ(ServerRows(), C.Stored);
    if (C.Html.isEmpty())
      EXPECT_EQ(ImportMessage(G, "clipboard as it is", QByteArray()).toStdString(),
                "В буфере обмена нет ни текста, ни таблицы: вставлять нечего.");
    CloseServerGrid();
  }
}

// A file is read in one encoding chosen from the whole of it, and is stored
// exactly or refused whole naming the line and the byte that encoding cannot
// read, or the line that reads as another; no file is stored as other
// letters. The rule is checked both ways: a spoilt UTF-8 file whose other
// letters are whole, and Windows-1251 text part of which happens to be valid
// UTF-8; KOI8-R and CP866 files are read as what their letters make.
TEST_F(DBGridEhImpExpServerTest, AFileIsReadInOneEncodingOrRefusedNamingItsLineAndByte)
{
  const auto Utf16 = [](const QString& Text, bool BigEndian) {
    QByteArray B = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar C : Text) {
      const char Hi = char(C.unicode() >> 8), Lo = char(C.unicode() & 0xFF);
      B.append(BigEndian ? Hi : Lo).append(BigEndian ? Lo : Hi);
    }
    return B;
  };
  const QByteArray Bolt1251 = "\xC1\xEE\xEB\xF2";   // Болт
  struct TCase {
    const char* Name;
    QByteArray Text;
    std::vector<std::string> Stored;   // empty: nothing
    const char* Message;               // nullptr: none
  };
  const TCase Cases[] = {
    {"UTF-8, a spoilt byte in the only Cyrillic line", "1\t\xD0\x91\xD0\xBE\xD0\xBB\xD1\x82\xE9\t1.5\r\n2\tabc\t2\r\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 1 байт 11 (E9) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-8, a spoilt byte amid Cyrillic", "1\tBolt\t1.5\n2\t\xD0\x93\xD0\xB0\xFF\t2\n3\tx\t3\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 2 байт 7 (FF) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-8, a spoilt byte in a Latin line", "1\t\xD0\x91\xD0\xBE\xD0\xBB\xD1\x82\t1.5\r\n2\tCaf\xE9\t2\r\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 2 байт 6 (E9) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-8, a cut sequence at the end and spoilt lines after", "1\t\xD0\x91\xD0\r\n2\t\xD0\x91\xD0\xBE\xD0\xBB\x80\r\n"
     "3\tok\r\n4\t\xD0\x91\xD0\xBE\xD0\xBB\xD1\x82\xC3", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 1 байт 5 (D0) в этой кодировке не читается "
     "(такие байты и в строках 2, 4); ничего не записано."},
    {"UTF-8 with its mark, a spoilt Latin line", "\xEF\xBB\xBF" "1\tCaf\xE9\t2\n2\tok\t3\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 1 байт 6 (E9) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-8, a surrogate encoded", "1\t\xED\xA0\x80\xD0\x91\xD0\xBE\xD0\xBB\t1\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 1 байт 3 (ED) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-8 whole, mixed line ends", "1\t\xD0\x91\xD0\xBE\xD0\xBB\xD1\x82\t1.5\r\n2\t\xD0\x81\xD0\xB6\t2\n3\t\xE2\x84\x96\t3\r4\tz\t4",
     {"1|Болт|1.50|<null>|<null>", "2|Ёж|2.00|<null>|<null>", "3|№|3.00|<null>|<null>", "4|z|4.00|<null>|<null>"},
     nullptr},
    {"Windows-1251", "1\t" + Bolt1251 + "\t1.5\r\n2\tabc\t2\r\n", {"1|Болт|1.50|<null>|<null>", "2|abc|2.00|<null>|<null>"},
     nullptr},
    {"Windows-1251, one line of it valid UTF-8", "1\t" + Bolt1251 + "\t1.5\r\n2\t\xC2\xAB\t2\r\n3\t\xA8\xE6\t3\r\n",
     {"1|Болт|1.50|<null>|<null>", "2|В«|2.00|<null>|<null>", "3|Ёж|3.00|<null>|<null>"}, nullptr},
    {"Windows-1251, mixed line ends", "1\t" + Bolt1251 + "\t1\n2\t\xB9\t2\r3\t\xE5\t3\r\n",
     {"1|Болт|1.00|<null>|<null>", "2|№|2.00|<null>|<null>", "3|е|3.00|<null>|<null>"}, nullptr},
    {"Windows-1251 with the byte it leaves undefined", "1\t" + Bolt1251 + "\t1\r\n2\tx\x98y\t2\r\n", {},
     "Неверный формат текста: файл прочитан как Windows-1251, а в строке 2 байт 4 (98) в этой кодировке не читается; "
     "ничего не записано."},
    {"KOI8-R", "1\t\xE2\xCF\xCC\xD4\t1.5\r\n2\t\xE7\xC1\xCA\xCB\xC1 \xD3\xD4\xC1\xCC\xD8\xCE\xC1\xD1\t2\r\n"
     "3\t\xB3\xD6 \xC9 \xA3\xCC\xCB\xC1\t3\r\n",
     {"1|Болт|1.50|<null>|<null>", "2|Гайка стальная|2.00|<null>|<null>", "3|Ёж и ёлка|3.00|<null>|<null>"}, nullptr},
    {"CP866", "1\t\x81\xAE\xAB\xE2\t1.5\r\n2\t\x83\xA0\xA9\xAA\xA0 \xE1\xE2\xA0\xAB\xEC\xAD\xA0\xEF\t2\r\n"
     "3\t\xF0\xA6 \xA8 \xF1\xAB\xAA\xA0\t3\r\n",
     {"1|Болт|1.50|<null>|<null>", "2|Гайка стальная|2.00|<null>|<null>", "3|Ёж и ёлка|3.00|<null>|<null>"}, nullptr},
    {"CP866, one short line in capitals", "1\t\xF0\x86\t1\r\n", {"1|ЁЖ|1.00|<null>|<null>"}, nullptr},
    {"a UTF-8 line, then a Windows-1251 line of more letters",
     "1\t\xD0\x93\xD0\xB0\t1\r\n2\t\xC1\xEE\xEB\xF2 \xF1\xF2\xE0\xEB\xFC\xED\xEE\xE9 "
     "\xEE\xF6\xE8\xED\xEA\xEE\xE2\xE0\xED\xED\xFB\xE9\t2\r\n", {},
     "Неверный формат текста: файл прочитан как UTF-8, а в строке 2 байт 3 (C1) в этой кодировке не читается; "
     "ничего не записано."},
    {"a Windows-1251 line, then a KOI8-R line",
     "1\t\xC1\xEE\xEB\xF2 \xF1\xF2\xE0\xEB\xFC\xED\xEE\xE9\t1\r\n"
     "2\t\xE7\xC1\xCA\xCB\xC1 \xD3\xD4\xC1\xCC\xD8\xCE\xC1\xD1\t2\r\n", {},
     "Неверный формат текста: файл прочитан как KOI8-R, а строка 1 читается как Windows-1251; в одной кодировке "
     "файл не читается, ничего не записано."},
    {"UTF-16LE with its mark, mixed line ends", Utf16(QStringLiteral("1\tБолт\t1.5\r\n2\tЁж😀\t2\n3\tz\t3"), false),
     {"1|Болт|1.50|<null>|<null>", "2|Ёж😀|2.00|<null>|<null>", "3|z|3.00|<null>|<null>"}, nullptr},
    {"UTF-16BE with its mark", Utf16(QStringLiteral("1\tБолт\t1.5\r\n"), true), {"1|Болт|1.50|<null>|<null>"}, nullptr},
    {"UTF-16LE, a lone surrogate", Utf16(QStringLiteral("1\tok\t1\r\n2\tБ") + QChar(0xD800) + QStringLiteral("\t2"), false),
     {},
     "Неверный формат текста: файл прочитан как UTF-16LE, а в строке 2 байт 7 (00 D8) в этой кодировке не читается; "
     "ничего не записано."},
    {"UTF-16LE, half a unit at the end", Utf16(QStringLiteral("1\tok\t1"), false) + "\x41", {},
     "Неверный формат текста: файл прочитан как UTF-16LE, а в строке 1 байт 13 (41) в этой кодировке не читается; "
     "ничего не записано."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    tools_test::ExecAll({"delete from imp_cells"});
    TDBGridEh* G = ShowServerGrid();
    TBoxAnswers Box({IDNO});
    const String Message = ImportMessage(G, "file", C.Text);
    EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
    EXPECT_EQ(Message.toStdString(), C.Message ? C.Message : "");
    EXPECT_EQ(ServerRows(), C.Stored);
    CloseServerGrid();
  }
}

// Many rows go to the server together: a record the server refuses deep in
// such a batch is named by its line and nothing of the file is stored,
// whether the rows all have the same cells or some leave a cell empty (the
// server's default then). Stored, every row shows what the server gave it
// (its serial key and the default), each its own.
TEST_F(DBGridEhImpExpServerTest, ManyRowsAreStoredWithTheirServerValuesOrRefusedNamingTheLine)
{
  tools_test::ExecAll({"drop table if exists imp_many",
                       "create table imp_many (id serial primary key, s_name varchar(40),"
                       " n_price numeric(12,2) check (n_price >= 0), d_made date default '2020-01-02')"});
  constexpr int Count = 2500;
  // Every seventh row without a price when Gaps; the row Bad (from 1) priced below zero.
  const auto TextOf = [](bool Gaps, int Bad) {
    QByteArray T;
    for (int I = 1; I <= Count; ++I) {
      const QByteArray Price = I == Bad ? "-1" : Gaps && I % 7 == 0 ? "" : QByteArray::number(I % 100) + ".25";
      T += "Изделие " + QByteArray::number(I) + "\t" + Price + "\r\n";
    }
    return T;
  };
  const char* Sql = "select id, s_name, n_price, d_made from imp_many order by id";
  for (const bool Gaps : {false, true}) {
    SCOPED_TRACE(Gaps ? "some prices empty" : "every cell filled");
    for (const int Bad : {1777, 2500, 1}) {
      tools_test::ExecAll({"delete from imp_many"});
      TDBGridEh* G = ShowServerGrid(Sql);
      G->SetSelectedIndex(1);
      TBoxAnswers Box({IDNO});
      // (The key in the server's words is the sequence's, which a refused batch moved on.)
      const std::string Message = ImportMessage(G, "file", TextOf(Gaps, Bad)).toStdString();
      EXPECT_EQ(Message.rfind("В строке " + std::to_string(Bad) +
                                " запись не сохранена: ERROR: new row for relation \"imp_many\" violates check "
                                "constraint \"imp_many_n_price_check\"\nDETAIL: Failing row contains (",
                              0),
                0u)
        << Message;
      EXPECT_NE(Message.find(", Изделие " + std::to_string(Bad) + ", -1.00, 2020-01-02)."), std::string::npos)
        << Message;
      EXPECT_EQ(axisgrid_test::Stored("select count(*) from imp_many"), "0");
      EXPECT_TRUE(Query->IsEmpty()) << "the grid shows what the server holds";
      CloseServerGrid();
      tools_test::ExecAll({"alter sequence imp_many_id_seq restart"});
    }
    tools_test::ExecAll({"delete from imp_many", "alter sequence imp_many_id_seq restart"});
    TDBGridEh* G = ShowServerGrid(Sql);
    G->SetSelectedIndex(1);
    TBoxAnswers Box({IDNO});
    EXPECT_EQ(ImportMessage(G, "file", TextOf(Gaps, 0)).toStdString(), "");
    EXPECT_EQ(axisgrid_test::Stored("select count(*) from imp_many where s_name = 'Изделие ' || id and "
                                    "d_made = '2020-01-02' and n_price is not distinct from "
                                    + std::string(Gaps ? "case when id % 7 = 0 then null else id % 100 + 0.25 end"
                                                       : "id % 100 + 0.25")),
              std::to_string(Count));
    // The grid's rows hold the server's keys and defaults, each its own.
    ASSERT_EQ(Query->RecordCount(), Count);
    for (Query->First(); !Query->Eof(); Query->Next()) {
      ASSERT_EQ(Query->FieldByName(U("s_name"))->AsString(),
                U("Изделие ") + Query->FieldByName(U("id"))->AsString());
      ASSERT_FALSE(Query->FieldByName(U("d_made"))->IsNull());
    }
    CloseServerGrid();
  }
  tools_test::ExecAll({"drop table if exists imp_many"});
}

// A table whose trigger stores some rows elsewhere (and so returns none for
// them) still takes every record of a file, each where its trigger puts it.
TEST_F(DBGridEhImpExpServerTest, RowsATriggerStoresElsewhereAreStoredToo)
{
  tools_test::ExecAll({"drop table if exists imp_split", "drop table if exists imp_split_dear",
                       "create table imp_split (id int4 primary key, s_name varchar(40), n_price numeric(12,2))",
                       "create table imp_split_dear (like imp_split)",
                       "create function imp_split_dear() returns trigger language plpgsql as $$ begin "
                       "if new.n_price > 100 then insert into imp_split_dear values (new.*); return null; end if; "
                       "return new; end $$",
                       "create trigger imp_split_dear before insert on imp_split for each row "
                       "execute function imp_split_dear()"});
  TDBGridEh* G = ShowServerGrid("select id, s_name, n_price from imp_split order by id");
  TBoxAnswers Box({IDNO});
  EXPECT_EQ(ImportMessage(G, "file", "1\tБолт\t5\r\n2\tГайка\t500\r\n3\tВинт\t7\r\n").toStdString(), "");
  EXPECT_EQ(axisgrid_test::Stored("select string_agg(id::text, ',' order by id) from imp_split"), "1,3");
  EXPECT_EQ(axisgrid_test::Stored("select string_agg(id::text, ',' order by id) from imp_split_dear"), "2");
  CloseServerGrid();
  tools_test::ExecAll({"drop table imp_split", "drop table imp_split_dear", "drop function imp_split_dear()"});
}

// In a transaction the caller holds, the caller takes the block back; the
// half record the failure left is never posted into it.
TEST_F(DBGridEhImpExpServerTest, InTheCallersTransactionNoHalfRecordIsPosted)
{
  tools_test::ExecAll({"delete from imp_cells"});
  TDBGridEh* G = ShowServerGrid();
  Db->BeginTrans();
  TBoxAnswers Box({IDNO});
  TBytesStream S(QByteArray("1\tБолт\t1.5\r\n2\tГайка\tabc\r\n3\tВинт\t2.5"));
  EXPECT_THROW(ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsText>(), G, &S, false), EAbort);
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(Rows(Query.get()), std::vector<std::string>{"1|Болт|1,5|<null>|<null>"});
  Db->RollbackTrans();
  EXPECT_EQ(ServerRows(), std::vector<std::string>{});
}

// The server's NaN in a float and a numeric column is copied as a value, its
// sums too, with every clipboard format.
TEST_F(DBGridEhImpExpServerTest, NaNIsCopiedAsAValue)
{
  tools_test::ExecAll({"drop table if exists imp_nan",
                       "create table imp_nan (id int4 primary key, n_float float8, n_exact numeric(30,4))",
                       "insert into imp_nan values (1, 1.5, 2.25), (2, 'NaN', 'NaN')"});
  TDBGridEh* G = ShowServerGrid("select id, n_float, n_exact from imp_nan order by id");
  G->Columns()->Clear();
  for (const char* F : {"id", "n_float", "n_exact"})
    G->Columns()->Add()->SetFieldName(U(F));
  G->SetFooterRowCount(1);
  G->Columns()->Columns(1)->Footer()->SetValueType(fvtSum);
  G->Columns()->Columns(2)->Footer()->SetValueType(fvtSum);
  G->Selection()->SelectAll();
  ASSERT_NO_THROW(CopyDBGridEhToClipboardProc(G, false));
  const QString Text = Clipboard()->AsText();
  EXPECT_TRUE(Text.contains(U("2\tNaN\tNaN"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(U("\r\n\tNaN\tNaN"))) << "the sums: " << Text.toStdString();
  tools_test::ExecAll({"drop table if exists imp_nan"});
}

} // namespace
