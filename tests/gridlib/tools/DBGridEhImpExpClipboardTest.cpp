// DBGridEhImpExpClipboardTest.cpp: the grid's clipboard commands on the
// offscreen clipboard: a copy in every format at once, paste of the best
// format offered, cut, and delete or clear that ask first.
#include "gridlib/tools/DBGridEhImpExp.h"
#include "platform/gui/Clipbrd.h"
#include "platform/rtl/CodePages.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace impexp_test;

namespace {

// Runs the grid's copy, paste, cut and delete procedures against the application's clipboard and
// checks the formats offered, the questions asked and the rows left behind. A test builds a memory
// table, shows it in a grid, makes a selection and then calls the procedure or sends the key. The
// selection decides what is copied or removed, so it has to be made after the grid is shown. Rows
// are compared as text, fields joined by a bar and Null written as <null>.
class DBGridEhImpExpClipboardTest : public ImpExpGridTest {
protected:
  void SetUp() override
  {
    ImpExpGridTest::SetUp();
    RegisterDBGridEhImpExpEh();
    // The clipboard is shared by the whole process, so content left by an earlier test would
    // otherwise still be offered here.
    Clipboard()->Clear();
  }
  TMemTableEh* Parts()
  {
    // Column indexes follow this value order: 0 number, 1 name, 2 price, 3 date, 4 note. Record 2
    // has Null in its date and note, and the tab inside the first note forces quoting in
    // tab-separated text.
    return MakeTable({{1, U("Болт"), 1.5, EncodeDate(2026, 3, 1), U("a\tb")},
                      {2, U("Гайка"), 2.0, {}, {}},
                      {3, U("Шайба"), 0.5, EncodeDate(2026, 3, 3), U("c")}});
  }
  // Asks Qt directly instead of going through Clipboard(), so the tests see the MIME names and raw
  // bytes that were really published.
  static QStringList Formats() { return QApplication::clipboard()->mimeData()->formats(); }
  static QByteArray Data(const char* Mime) { return QApplication::clipboard()->mimeData()->data(U(Mime)); }
};

TEST_F(DBGridEhImpExpClipboardTest, CopyPutsEveryFormatAtOnceWithoutTerminators)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  // Hiding price and date leaves three columns, which is why the expected texts hold only number,
  // name and note.
  for (Integer I : {2, 3})
    G->Columns()->Columns(I)->SetVisible(false);
  // Older text is put there first, so the comparison below also shows that the copy replaced it.
  Clipboard()->SetAsText(U("было"));
  // These are row positions, not ids: 0 and 2 pick the records numbered 1 and 3.
  SelectRows(G, T, {0, 2});
  CopyDBGridEhToClipboardProc(G, false);
  for (const char* Mime : {"text/plain", "text/plain;charset=windows-1251", "text/csv", "text/rtf",
                           "application/x-velmora-griddbif", "application/x-velmora-xml-spreadsheet"})
    EXPECT_TRUE(Formats().contains(U(Mime))) << Mime << " in " << Formats().join(U(", ")).toStdString();
  // The title line comes first, the note holding a tab is quoted so it stays one cell, and no line
  // end follows the last row.
  EXPECT_EQ(Clipboard()->AsText(), U("Номер\tНаименование\tПримечание\r\n1\tБолт\t\"a\tb\"\r\n3\tШайба\tc"));
  // CSV quotes the numbers as well, separates with semicolons and is compared as Windows-1251
  // bytes.
  EXPECT_EQ(Data("text/csv"), StringToCodePage(U("\"Номер\";\"Наименование\";\"Примечание\"\r\n"
                                                 "\"1\";\"Болт\";\"a\tb\"\r\n\"3\";\"Шайба\";\"c\""),
                                               CP_RUSSIAN_ANSI));
  EXPECT_FALSE(Data("text/plain").contains('\0'));
  EXPECT_FALSE(Data("text/plain;charset=windows-1251").endsWith('\0'));
  EXPECT_TRUE(Data("application/x-velmora-griddbif").startsWith("GRIDDBI\x01"));
  EXPECT_TRUE(Data("text/rtf").startsWith("{\\rtf")) << Data("text/rtf").left(40).toStdString();
  EXPECT_TRUE(Data("application/x-velmora-xml-spreadsheet").contains("<Workbook"));

  // Nothing selected: the current cell alone, in every format.
  G->Selection()->Clear();
  G->Selection()->SetSelectionType(gstNon);
  // The current cell is now record 1, column 1, so the copy is the bare name without a title line
  // or line end.
  T->First();
  G->SetSelectedIndex(1);
  CopyDBGridEhToClipboardProc(G, false);
  EXPECT_EQ(Clipboard()->AsText(), U("Болт"));
  EXPECT_EQ(Data("text/csv"), StringToCodePage(U("\"Болт\""), CP_RUSSIAN_ANSI));
}

// Copied from one grid, pasted into another through the record format; text
// from another program through the Unicode text.
TEST_F(DBGridEhImpExpClipboardTest, PasteTakesTheBestFormatOffered)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->SetOptions(G->Options() - TDBGridOptions{dgTitles});
  SelectColumns(G, {0, 1, 2});
  CopyDBGridEhToClipboardProc(G, false);
  auto [Target, TargetGrid] = EmptyTarget();
  // The text says otherwise: the record format must win.
  PasteDBGridEhFromClipboardProc(TargetGrid, false);
  // Only three columns were copied, so the target's date and note stay Null; the empty table gains
  // one record for each copied row.
  EXPECT_EQ(Rows(Target), (std::vector<std::string>{"1|Болт|1,5|<null>|<null>", "2|Гайка|2|<null>|<null>",
                                                    "3|Шайба|0,5|<null>|<null>"}));

  // The numbers are left column, top row, right column, bottom row: names and prices of records 2
  // and 3.
  SelectRect(G, T, 1, 1, 2, 2);
  CopyDBGridEhToClipboardProc(G, false);
  auto [Target2, TargetGrid2] = EmptyTarget();
  // Pasting starts at the current column. With index 1 the names land in the name column and the
  // number stays Null.
  TargetGrid2->SetSelectedIndex(1);
  PasteDBGridEhFromClipboardProc(TargetGrid2, false);
  EXPECT_EQ(Rows(Target2), (std::vector<std::string>{"<null>|Гайка|2|<null>|<null>", "<null>|Шайба|0,5|<null>|<null>"}));

  // The quoted line feed belongs to its cell and starts no record, and the final line feed adds no
  // third row.
  Clipboard()->SetAsText(U("7\tЁж\n8\t\"две\nстроки\"\n"));
  auto [Target3, TargetGrid3] = EmptyTarget();
  PasteDBGridEhFromClipboardProc(TargetGrid3, false);
  EXPECT_EQ(Rows(Target3), (std::vector<std::string>{"7|Ёж|<null>|<null>|<null>", "8|две\nстроки|<null>|<null>|<null>"}));
}

// Delete and clear ask first with the library's questions; Cancel changes
// nothing; without confirmation they run at once.
TEST_F(DBGridEhImpExpClipboardTest, DeleteAndClearAskFirst)
{
  // One kind of selection, the question it must raise and the rows expected once that question is
  // answered with OK.
  struct TCase {
    const char* Name;
    std::function<void(TDBGridEh*, TMemTableEh*)> Select;
    const char* Question;
    std::vector<std::string> After;
  };
  const std::vector<std::string> Before = {"1|Болт|1,5|01.03.2026|a\tb", "2|Гайка|2|<null>|<null>",
                                           "3|Шайба|0,5|03.03.2026|c"};
  // Selecting rows or everything deletes records, while a rectangle or whole columns only clears
  // cells. The rectangle 1, 0, 2, 1 covers name and price of the first two records, so their
  // number, date and note survive.
  const TCase Cases[] = {
    {"one row", [](TDBGridEh* G, TMemTableEh* T) { SelectRows(G, T, {1}); }, "Delete record?",
     {Before[0], Before[2]}},
    {"three rows", [](TDBGridEh* G, TMemTableEh* T) { SelectRows(G, T, {0, 1, 2}); }, "Удалить 3 выбранных записей?",
     {}},
    {"a rectangle", [](TDBGridEh* G, TMemTableEh* T) { SelectRect(G, T, 1, 0, 2, 1); }, "Очистить выделенные ячейки?",
     {"1|<null>|<null>|01.03.2026|a\tb", "2|<null>|<null>|<null>|<null>", Before[2]}},
    {"whole columns", [](TDBGridEh* G, TMemTableEh*) { SelectColumns(G, {2}); }, "Очистить выделенные ячейки?",
     {"1|Болт|<null>|01.03.2026|a\tb", "2|Гайка|<null>|<null>|<null>", "3|Шайба|<null>|03.03.2026|c"}},
    {"everything", [](TDBGridEh* G, TMemTableEh*) { G->Selection()->SelectAll(); }, "Удалить все записи?", {}},
  };
  // OK changes the data, so each case starts from a fresh table and form.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemTableEh* T = Parts();
    TDBGridEh* G = ShowGrid(T);
    G->SetOptions(G->Options() + TDBGridOptions{dgConfirmDelete});
    C.Select(G, T);
    {
      // Each answer object lives in its own block, so Cancel is gone before OK is set up. The
      // selection is not made again: the second call works on what Cancel left selected.
      TBoxAnswers Box({IDCANCEL});
      DeleteDBGridEhSelectionProc(G, false);
      // Must stop the test on failure, because the next lines index the first recorded box.
      ASSERT_EQ(Box.Texts.size(), 1u);
      EXPECT_EQ(Box.Texts[0], U(C.Question));
      // The low four bits of the flags hold the button set; the mask drops icon and default-button
      // bits.
      EXPECT_EQ(Box.Flags[0] & 0xF, UINT(MB_OKCANCEL));
      EXPECT_EQ(Rows(T), Before) << "Cancel changes nothing";
    }
    {
      TBoxAnswers Box({IDOK});
      DeleteDBGridEhSelectionProc(G, false);
      EXPECT_EQ(Rows(T), C.After);
      // Clearing cells edits records, so this checks that no edit is left open.
      EXPECT_EQ(T->State(), dsBrowse);
    }
    delete Form;
    Form = nullptr;
  }
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->SetOptions(G->Options() - TDBGridOptions{dgConfirmDelete});
  SelectRows(G, T, {0});
  // Cancel is prepared on purpose: had a box been shown, the record would have survived and the
  // count would be 3, not 2.
  TBoxAnswers Box({IDCANCEL});
  DeleteDBGridEhSelectionProc(G, false);
  EXPECT_TRUE(Box.Texts.empty());
  EXPECT_EQ(T->RecordCount(), 2);
}

// Ctrl+X on a rectangle copies it and clears its cells; the records stay.
TEST_F(DBGridEhImpExpClipboardTest, CutByKeysCopiesThenClears)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->SetOptions(G->Options() + TDBGridOptions{dgConfirmDelete});
  G->SetEditActions({geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh});
  // Column 1, rows 1 to 2: the names of records 2 and 3.
  SelectRect(G, T, 1, 1, 1, 2);
  G->SetFocus();
  Application->ProcessMessages();
  TBoxAnswers Box({IDOK});
  gui_test::Key(G, Qt::Key_X, Qt::ControlModifier);
  // The cut asks once, with the question for clearing cells, since a rectangle removes no records.
  EXPECT_EQ(Box.Texts, std::vector<QString>{U("Очистить выделенные ячейки?")});
  EXPECT_EQ(Clipboard()->AsText(), U("Наименование\r\nГайка\r\nШайба"));
  EXPECT_EQ(Rows(T), (std::vector<std::string>{"1|Болт|1,5|01.03.2026|a\tb", "2|<null>|2|<null>|<null>",
                                               "3|<null>|0,5|03.03.2026|c"}));
}

} // namespace
