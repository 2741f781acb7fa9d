// DBGridEhImpExpTextTest.cpp: tab text, Unicode text and CSV from a grid on
// a memory table: their bytes, quoting of cells a reader would split, the
// code page and its fallback, reading spreadsheet-style text back, and
// round trips into an empty table.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/rtl/CodePages.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace impexp_test;

namespace {

QByteArray Utf16(const QString& S) { return QByteArray(reinterpret_cast<const char*>(S.utf16()), S.size() * 2); }

QByteArray ExportBytes(TDBGridEhExportClass Class, TDBGridEh* G, bool All = true)
{
  TMemoryStream S;
  ExportDBGridEhToStream(Class, G, &S, All);
  return S.Bytes();
}

void ImportBytes(TDBGridEhImportClass Class, TDBGridEh* G, const QByteArray& Bytes)
{
  TBytesStream S(Bytes);
  ImportDBGridEhFromStream(Class, G, &S, false);
}

class DBGridEhImpExpTextTest : public ImpExpGridTest {
protected:
  // Two columns X and Y over the rows A|B and C|D.
  TDBGridEh* TwoByTwo()
  {
    TMemTableEh* T = MakeTable({{1, U("A"), {}, {}, U("B")}, {2, U("C"), {}, {}, U("D")}});
    TDBGridEh* G = ShowGrid(T);
    for (Integer I : {0, 2, 3})
      G->Columns()->Columns(I)->SetVisible(false);
    G->Columns()->Columns(1)->Title()->SetCaption(U("X"));
    G->Columns()->Columns(4)->Title()->SetCaption(U("Y"));
    return G;
  }
};

TEST_F(DBGridEhImpExpTextTest, TextAndCsvBytes)
{
  TDBGridEh* G = TwoByTwo();
  EXPECT_EQ(ExportBytes(ExportClassEh<TDBGridEhExportAsText>(), G), QByteArray("X\tY\r\nA\tB\r\nC\tD"));
  EXPECT_EQ(ExportBytes(ExportClassEh<TDBGridEhExportAsUnicodeText>(), G), Utf16(U("X\tY\r\nA\tB\r\nC\tD")));
  EXPECT_EQ(ExportBytes(ExportClassEh<TDBGridEhExportAsCSV>(), G),
            QByteArray("\"X\";\"Y\"\r\n\"A\";\"B\"\r\n\"C\";\"D\""));
}

// Cyrillic goes out in Windows-1251; a character that code page lacks
// turns the whole text into UTF-8 with its mark instead of '?'.
TEST_F(DBGridEhImpExpTextTest, CodePageOrUtf8NeverQuestionMarks)
{
  TMemTableEh* T = MakeTable({{1, U("Цена \"опт\""), 1.5, {}, {}}});
  TDBGridEh* G = ShowGrid(T);
  for (Integer I : {0, 3, 4})
    G->Columns()->Columns(I)->SetVisible(false);
  G->SetOptions(G->Options() - TDBGridOptions{dgTitles});
  EXPECT_EQ(ExportBytes(ExportClassEh<TDBGridEhExportAsCSV>(), G),
            QByteArray("\"\xD6\xE5\xED\xE0 \"\"\xEE\xEF\xF2\"\"\";\"1,5\""));
  T->Edit();
  T->FieldByName(U("s_name"))->SetAsString(U("Ω-кольцо 中"));
  T->Post();
  const QByteArray Csv = ExportBytes(ExportClassEh<TDBGridEhExportAsCSV>(), G);
  EXPECT_EQ(Csv, QByteArray("\xEF\xBB\xBF") + U("\"Ω-кольцо 中\";\"1,5\"").toUtf8());
  const QByteArray Tab = ExportBytes(ExportClassEh<TDBGridEhExportAsText>(), G);
  auto [Target, TargetGrid] = EmptyTarget();
  TargetGrid->SetSelectedIndex(1);
  ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), TargetGrid, Tab);
  EXPECT_EQ(Rows(Target), std::vector<std::string>{"<null>|Ω-кольцо 中|1,5|<null>|<null>"});

  // Long text goes out piece by piece: a character far down still turns
  // all of it into UTF-8.
  T->Edit();
  T->FieldByName(U("s_name"))->SetAsString(U("中"));
  T->Post();
  T->First();
  for (int I = 0; I < 3000; ++I) {
    T->Insert();
    T->FieldByName(U("s_name"))->SetAsString(U("Болт оцинкованный М%1").arg(I));
    T->Post();
  }
  const QByteArray Long = ExportBytes(ExportClassEh<TDBGridEhExportAsText>(), G);
  ASSERT_TRUE(Long.startsWith("\xEF\xBB\xBF"));
  const QByteArray Wide = ExportBytes(ExportClassEh<TDBGridEhExportAsUnicodeText>(), G);
  EXPECT_EQ(QString::fromUtf8(Long.mid(3)), QString(reinterpret_cast<const QChar*>(Wide.constData()), Wide.size() / 2));
  EXPECT_GT(Long.size(), 70000);
}

// What spreadsheets write reads into the right cells: LF or CR line ends,
// quoted cells with tabs and line breaks, empty fields, a NUL at the end.
// Text after a NUL and a field past the last column are refused whole.
TEST_F(DBGridEhImpExpTextTest, ReadsTextAsSpreadsheetsWriteIt)
{
  struct TCase {
    const char* Name;
    const char* Text;
    std::vector<std::string> Rows;
    const char* Refusal = nullptr;
  };
  const TCase Cases[] = {
    {"empty middle field", "1\tA\t\t\tn", {"1|A|<null>|<null>|n"}},
    {"line starting with a tab", "\tA", {"<null>|A|<null>|<null>|<null>"}},
    {"LF line ends and a final line end", "1\tA\n2\tB\n", {"1|A|<null>|<null>|<null>", "2|B|<null>|<null>|<null>"}},
    {"CR line ends", "1\tA\r2\tB", {"1|A|<null>|<null>|<null>", "2|B|<null>|<null>|<null>"}},
    {"quoted cells", "1\t\"a\tb\"\t\t\t\"x\r\ny \"\"z\"\"\"\r\n2\t\"\"\"q\"",
     {"1|a\tb|<null>|<null>|x\r\ny \"z\"", "2|\"q|<null>|<null>|<null>"}},
    {"an unclosed quote is plain text", "1\t\"abc", {"1|\"abc|<null>|<null>|<null>"}},
    {"a NUL at the end", nullptr, {"1|A|<null>|<null>|<null>"}},
    {"text after a NUL", "", {},
     "Неверный формат текста: в строке 1 стоит символ NUL, а за ним ещё текст; ничего не записано."},
    {"a blank field past the last column", "1\tA\t2,5\t01.02.2026\tn\t", {"1|A|2,5|01.02.2026|n"}},
    {"a field past the last column", "1\tA\t2,5\t01.02.2026\tn\textra", {},
     "Вставка не выполнена, ничего не записано: в строке 1 поле 6 (\"extra\") некуда вставить, столбцов для "
     "вставки: 5."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Bytes = !C.Text ? QByteArray("1\tA\0", 4)
                             : !*C.Text ? QByteArray("1\tA\0" "2\tB", 7)
                                        : QByteArray(C.Text);
    for (const bool Unicode : {false, true}) {
      SCOPED_TRACE(Unicode ? "as Unicode text" : "as text");
      auto [T, G] = EmptyTarget();
      String Refusal;
      try {
        if (Unicode)
          ImportBytes(ImportClassEh<TDBGridEhImportAsUnicodeText>(), G, Utf16(QString::fromLatin1(Bytes)));
        else
          ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), G, Bytes);
      } catch (const Exception& E) {
        Refusal = E.Message();
      }
      EXPECT_EQ(Refusal.toStdString(), C.Refusal ? C.Refusal : "");
      EXPECT_EQ(Rows(T), C.Rows);
    }
  }
}

TEST_F(DBGridEhImpExpTextTest, HalfAUtf16UnitIsRefusedAndNothingStored)
{
  auto [T, G] = EmptyTarget();
  try {
    ImportBytes(ImportClassEh<TDBGridEhImportAsUnicodeText>(), G, Utf16(U("1\tA\r\n2\tB")) + QByteArray("x"));
    FAIL() << "accepted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), U("TDBGridEhImportAsUnicodeText.CheckState: Неверный формат текста"));
  }
  EXPECT_TRUE(T->IsEmpty());
}

// A pick-list text not in the list leaves the value and says so.
TEST_F(DBGridEhImpExpTextTest, PickListTextNotInTheListIsReported)
{
  TMemTableEh* T = MakeTable({{1, U("Болт"), {}, {}, U("k1")}, {2, U("Гайка"), {}, {}, U("k1")}});
  TDBGridEh* G = ShowGrid(T);
  TColumnEh* Kind = G->Columns()->Columns(4);
  Kind->PickList()->SetText(U("Крепёж\nПрочее"));
  Kind->KeyList()->SetText(U("k1\nk2"));
  ASSERT_EQ(Kind->GetBarType(), ctKeyPickList);
  SelectColumns(G, {4});
  TBoxAnswers Box({IDYES});
  ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), G,
              StringToCodePage(U("Прочее\r\nКрепёжный"), CP_RUSSIAN_ANSI));
  EXPECT_EQ(Rows(T), (std::vector<std::string>{"1|Болт|<null>|<null>|k2", "2|Гайка|<null>|<null>|k1"}));
  ASSERT_FALSE(Box.Texts.empty());
  EXPECT_TRUE(Box.Texts.back().contains(U("Значение не найдено в списке: Крепёжный")));
}

// A grid of the records Items, each with a lookup column "kind" showing the
// name Names gives its key.
class DBGridEhImpExpLookupTest : public DBGridEhImpExpTextTest {
protected:
  TDBGridEh* LookupGrid(const std::vector<std::pair<Integer, const char*>>& Names, Integer Count, Integer Key)
  {
    Source.SetDataSet(nullptr);
    Items.reset();
    Kinds = std::make_unique<TMemTableEh>(nullptr);
    Kinds->FieldDefs()->Add(U("kid"), ftInteger);
    Kinds->FieldDefs()->Add(U("kname"), ftWideString, 20);
    Kinds->CreateDataSet();
    for (auto [Id, Name] : Names) {
      Kinds->Append();
      Kinds->FieldByName(U("kid"))->SetAsInteger(Id);
      Kinds->FieldByName(U("kname"))->SetAsString(U(Name));
      Kinds->Post();
    }
    Items = std::make_unique<TMemTableEh>(nullptr);
    Items->FieldDefs()->Add(U("id"), ftInteger);
    Items->FieldDefs()->Add(U("kid"), ftInteger);
    Items->CreateDataSet();
    Items->Close();
    for (Integer I = 0; I < Items->FieldDefs()->Count(); ++I)
      Items->FieldDefs()->Items(I)->CreateField(Items.get())->SetDataSet(Items.get());
    auto* Kind = new TWideStringField(Items.get());
    Kind->SetFieldName(U("kind"));
    Kind->SetSize(20);
    Kind->SetFieldKind(fkLookup);
    Kind->SetLookupDataSet(Kinds.get());
    Kind->SetKeyFields(U("kid"));
    Kind->SetLookupKeyFields(U("kid"));
    Kind->SetLookupResultField(U("kname"));
    Kind->SetDataSet(Items.get());
    Items->Open();
    for (Integer Id = 1; Id <= Count; ++Id) {
      Items->Append();
      Items->FieldByName(U("id"))->SetAsInteger(Id);
      Items->FieldByName(U("kid"))->SetAsInteger(Key);
      Items->Post();
    }
    Items->First();
    Form = new TForm(Application, 0);
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 300, 200);
    for (const char* F : {"id", "kind"})
      G->Columns()->Add()->SetFieldName(U(F));
    Source.SetDataSet(Items.get());
    G->SetDataSource(&Source);
    Form->Show();
    G->Selection()->SetSelectionType(gstNon);
    G->SetSelectedIndex(1);
    Grid = G;
    return G;
  }
  void TearDown() override
  {
    if (Grid)
      Grid->SetDataSource(nullptr);
    DBGridEhImpExpTextTest::TearDown();
  }
  std::unique_ptr<TMemTableEh> Kinds, Items;
  TDataSource Source{nullptr};
  TDBGridEh* Grid = nullptr;
};

// A lookup column takes the key of the row whose shown value is the text,
// whatever its case; a text that only begins a shown value stores nothing.
TEST_F(DBGridEhImpExpLookupTest, LookupTextMatchesExactlyOrIsReported)
{
  TDBGridEh* G = LookupGrid({{1, "Иванова"}, {2, "Иванов"}, {3, "Петров"}}, 2, 3);
  TBoxAnswers Box({IDYES});
  TBytesStream S(U("ИВАНОВ\r\nИван").toUtf8());
  ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsText>(), G, &S, false);
  EXPECT_EQ(Rows(Items.get()), (std::vector<std::string>{"1|2|Иванов", "2|3|Петров"}));
  ASSERT_EQ(Box.Texts.size(), 1u);
  EXPECT_TRUE(Box.Texts[0].contains(U("Значение не найдено в списке: Иван"))) << Box.Texts[0].toStdString();
}

// Pasted by the user's Ctrl+V from the clipboard, a lookup text takes the
// row equal to it, and only where none is, the one equal ignoring case;
// where several equal it ignoring case and none exactly, the paste is
// refused naming them, and nothing is stored.
TEST_F(DBGridEhImpExpLookupTest, APastedLookupTextTakesTheRowEqualToItOrNamesTheCandidates)
{
  const std::vector<std::pair<Integer, const char*>> Names = {
    {1, "Болт"}, {2, "болт"}, {3, "Ёж"}, {4, "еж"}, {5, "ЁЖ"}, {6, "Гайка"}, {7, "Шайба"}};
  struct TCase {
    const char* Pasted;
    std::vector<std::string> Rows;   // after the paste
    const char* Box;                 // the refusal asked about; nullptr: none
  };
  const TCase Cases[] = {
    {"болт\r\nЁЖ\r\nеж\r\nБолт\r\nЁж", {"1|2|болт", "2|5|ЁЖ", "3|4|еж", "4|1|Болт", "5|3|Ёж"}, nullptr},
    {"ГАЙКА\r\nшайба", {"1|6|Гайка", "2|7|Шайба", "3|7|Шайба", "4|7|Шайба", "5|7|Шайба"}, nullptr},
    {"Гайка\r\nёж", {"1|7|Шайба", "2|7|Шайба", "3|7|Шайба", "4|7|Шайба", "5|7|Шайба"},
     "Ошибка при вставке значения:\nВ строке 2: Значения \"ёж\" в списке нет, а без учёта регистра ему равны строки "
     "\"Ёж\", \"ЁЖ\": какую из них взять, не ясно. Укажите значение точно.\n\nИгнорировать ошибку?"},
    {"еж\r\nБОЛТ", {"1|7|Шайба", "2|7|Шайба", "3|7|Шайба", "4|7|Шайба", "5|7|Шайба"},
     "Ошибка при вставке значения:\nВ строке 2: Значения \"БОЛТ\" в списке нет, а без учёта регистра ему равны "
     "строки \"Болт\", \"болт\": какую из них взять, не ясно. Укажите значение точно.\n\nИгнорировать ошибку?"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Pasted);
    TDBGridEh* G = LookupGrid(Names, 5, 7);
    G->SetEditActions({geaCopyEh, geaPasteEh});
    G->SetFocus();
    Application->ProcessMessages();
    Clipboard()->SetAsText(U(C.Pasted));
    TBoxAnswers Box({IDNO});
    gui_test::Key(G, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Rows(Items.get()), C.Rows);
    if (C.Box) {
      // Answered No, the paste ends and says nothing was stored.
      EXPECT_EQ(Box.Texts, (std::vector<QString>{U(C.Box), U("Вставка прервана: ни одна запись не сохранена.")}));
    } else {
      EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
    }
    G->SetDataSource(nullptr);
    Grid = nullptr;
    delete Form;
    Form = nullptr;
  }
}

// Values with Null, empty text, line breaks, tabs, quotes, ';' and Cyrillic
// come back as they were shown (text has no Null: an empty text is one).
TEST_F(DBGridEhImpExpTextTest, RoundTripsIntoAnEmptyTable)
{
  const std::vector<TPartRow> Parts = {
    {1, U("Болт М6; \"оцинк.\""), 12.5, EncodeDate(2026, 1, 31), U("строка 1\r\nстрока 2")},
    {2, U("\"в кавычках\""), -0.25, {}, U("таб\tвнутри")},
    {3, U("Ёлка"), {}, EncodeDate(1999, 12, 31), U("LF\nтолько")},
    {{}, U(" пробелы "), 1e6, {}, {}},
    {5, U(""), 0.0, {}, U("")},
  };
  const auto Shown = [](TDataSet* T) {
    std::vector<std::string> R = Rows(T);
    for (std::string& Row : R)
      for (std::size_t At; (At = Row.find("<null>")) != std::string::npos;)
        Row.erase(At, 6);
    return R;
  };
  TMemTableEh* Source = MakeTable(Parts);
  TDBGridEh* SourceGrid = ShowGrid(Source);
  SourceGrid->SetOptions(SourceGrid->Options() - TDBGridOptions{dgTitles});
  for (auto [Writer, Reader] : {std::pair{ExportClassEh<TDBGridEhExportAsText>(), ImportClassEh<TDBGridEhImportAsText>()},
                                std::pair{ExportClassEh<TDBGridEhExportAsUnicodeText>(),
                                          ImportClassEh<TDBGridEhImportAsUnicodeText>()}}) {
    auto [T, G] = EmptyTarget();
    ImportBytes(Reader, G, ExportBytes(Writer, SourceGrid));
    EXPECT_EQ(Shown(T), Shown(Source));
  }
}

// The CSV of a grid built the plain way: every cell's display text behind
// the formula guard, quoted with its quotes doubled, the whole text in
// Windows-1251 or, when that page lacks a character, UTF-8 behind its mark.
QByteArray PlainCsvOf(TDBGridEh* G, QChar Separator, QChar Quote)
{
  std::vector<std::vector<QString>> Rows;
  std::vector<TColumnEh*> Columns;
  for (Integer I = 0; I < G->Columns()->Count(); ++I)
    if (G->Columns()->Columns(I)->Visible())
      Columns.push_back(G->Columns()->Columns(I));
  if (G->Options().Contains(dgTitles)) {
    Rows.emplace_back();
    for (TColumnEh* C : Columns)
      Rows.back().push_back(C->Title()->Caption());
  }
  TDataSet* T = G->DataSource()->DataSet();
  for (T->First(); !T->Eof(); T->Next()) {
    Rows.emplace_back();
    for (TColumnEh* C : Columns)
      Rows.back().push_back(C->DisplayText());
  }
  QString Text;
  for (std::size_t R = 0; R < Rows.size(); ++R) {
    if (R > 0)
      Text += U("\r\n");
    for (std::size_t I = 0; I < Rows[R].size(); ++I) {
      if (I > 0 && !Separator.isNull())
        Text += Separator;
      QString Cell = Rows[R][I], Decimal;
      if (Cell.size() >= 2 && U("=+-@\t\r").contains(Cell[0]) && !TextToDecimalEh(Cell, Decimal))
        Cell.prepend(QLatin1Char('\''));
      if (!Quote.isNull())
        Cell = Quote + Cell.replace(Quote, QString(2, Quote)) + Quote;
      Text += Cell;
    }
  }
  AnsiString Bytes;
  if (TryStringToCodePage(Text, CP_RUSSIAN_ANSI, Bytes))
    return Bytes;
  return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
}

QByteArray ExportFileBytes(TDBGridEhExport& Export, TDBGridEh* G, const QString& Path)
{
  Export.SetDBGridEh(G);
  Export.ExportToFile(Path, true);
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<unreadable>");
}

// A file is written as its bytes are made (a long one in many pieces, read
// back and rewritten when a character far down needs UTF-8); its bytes are
// those of the plain CSV and of the same export into memory, for quotes,
// apostrophes as quotes, formula starts, line breaks, numbers and dates of
// every kind.
TEST_F(DBGridEhImpExpTextTest, FileBytesAreThoseOfTheWholeText)
{
  TMemTableEh* T = MakeTable({
    {1, U("=1+1"), -1234.5678, EncodeDate(1899, 12, 30), U("@SUM(A1)")},
    {-2, U("-5"), 0.0, EncodeDate(1812, 9, 7), U("+7 999 123")},
    {0, U("a\"b'c"), 1e15, EncodeDate(2026, 2, 28), U("it's \"ok\"")},
    {2147483647, U("-"), 123456789.123456, EncodeDate(1, 1, 1), U("строка 1\r\nстрока 2\tтаб")},
    {{}, U(""), 0.000123, {}, {}},
    {7, U("Ёлка; ёж"), -0.1, EncodeDate(9999, 12, 31), U("-12,5")},
    {8, U("'=x"), 1.0 / 3, EncodeDate(2000, 2, 29), U("\t=tab")},
  });
  TDBGridEh* G = ShowGrid(T);
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(U("grid.csv"));
  const auto Check = [&](const char* What) {
    SCOPED_TRACE(What);
    for (auto [Separator, Quote] : {std::pair{QChar(';'), QChar('"')}, std::pair{QChar(','), QChar('\'')},
                                    std::pair{QChar(), QChar()}}) {
      TDBGridEhExportAsCSV Csv;
      Csv.SetSeparator(Separator);
      Csv.SetQuoteChar(Quote);
      const QByteArray File = ExportFileBytes(Csv, G, Path);
      EXPECT_EQ(File, PlainCsvOf(G, Separator, Quote)) << "quote " << int(Quote.unicode());
      TMemoryStream Memory;
      Csv.ExportToStream(&Memory, true);
      EXPECT_EQ(File, Memory.Bytes());
    }
    for (TDBGridEhExportClass Class :
         {ExportClassEh<TDBGridEhExportAsText>(), ExportClassEh<TDBGridEhExportAsUnicodeText>()}) {
      std::unique_ptr<TDBGridEhExport> Export = Class();
      EXPECT_EQ(ExportFileBytes(*Export, G, Path), ExportBytes(Class, G));
    }
  };
  Check("short, Windows-1251");

  T->DisableControls();
  for (int I = 0; I < 20000; ++I)
    AppendPart(T, {I, U("Болт оцинкованный \"М%1\"").arg(I), I * 0.37, EncodeDate(1990, 1, 1) + I % 9000, {}});
  T->EnableControls();
  Check("long, Windows-1251");
  ASSERT_GT(QFileInfo(Path).size(), 1 << 20);   // more than one piece written

  AppendPart(T, {99, U("Ω-кольцо 中"), 1.5, {}, {}});
  Check("long, UTF-8 from the last row");
  T->First();
  T->Edit();
  T->FieldByName(U("s_name"))->SetAsString(U("中"));
  T->Post();
  Check("long, UTF-8 from the first row");
}

} // namespace

// Each imported cell is read whole as a value of its column: '.' or ','
// decimals, grouped thousands and ISO dates reach the record as written; a
// cell that is no value of its column asks the import's question with a
// Russian message naming the column, and stores nothing in that cell.
TEST_F(DBGridEhImpExpTextTest, CellsAreReadWholeOrAskedAbout)
{
  struct TCase {
    const char* Price;
    const char* Made;
    const char* Row;        // the record after the import, the question answered Yes
    const char* Question;   // a part of the question's text; nullptr: none asked
  };
  const TCase Cases[] = {
    {"1.5", "01.02.2024", "7|n|1,5|01.02.2024|<null>", nullptr},
    {"1,5", "2024-02-01", "7|n|1,5|01.02.2024|<null>", nullptr},
    {"-0.25", "", "7|n|-0,25|<null>|<null>", nullptr},
    {"1,234.56", "", "7|n|1234,56|<null>|<null>", nullptr},
    {"1 234,56", "", "7|n|1234,56|<null>|<null>", nullptr},
    {"\xE2\x88\x92" "5", "", "7|n|-5|<null>|<null>", nullptr},
    {"12abc34", "", "7|n|<null>|<null>|<null>", "В поле \"Цена\" должно быть число, а введено \"12abc34\"."},
    {"abc", "", "7|n|<null>|<null>|<null>", "В поле \"Цена\" должно быть число, а введено \"abc\"."},
    {"01.02.2024", "", "7|n|<null>|<null>|<null>", "В поле \"Цена\" должно быть число"},
    {"", "1.5", "7|n|<null>|<null>|<null>", "В поле \"Дата\" должна быть дата (дд.мм.гггг), а введено \"1.5\"."},
    {"", "31.02.2024", "7|n|<null>|<null>|<null>", "В поле \"Дата\" должна быть дата"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Price << " / " << C.Made);
    auto [T, G] = EmptyTarget();
    TBoxAnswers Box({IDYES});
    ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), G,
                QByteArray("7\tn\t") + C.Price + "\t" + C.Made);
    EXPECT_EQ(Rows(T), std::vector<std::string>{C.Row});
    if (!C.Question) {
      EXPECT_TRUE(Box.Texts.empty()) << Box.Texts.front().toStdString();
      continue;
    }
    ASSERT_EQ(Box.Texts.size(), 1u);
    EXPECT_TRUE(Box.Texts.front().contains(QString::fromUtf8(C.Question))) << Box.Texts.front().toStdString();
    EXPECT_FALSE(Box.Texts.front().contains(U("convert"))) << Box.Texts.front().toStdString();
  }
}

// A quote left open until a later quote that ends a field (an inch mark)
// would merge rows: the import stops at the open quote's line and stores
// nothing. A quote followed by more text after its closing quote is no
// quoted field: the text is stored as it was typed, quotes and all.
TEST_F(DBGridEhImpExpTextTest, QuoteShapesStopWithTheLineOrReadAsTyped)
{
  struct TCase {
    const char* Name;
    const char* Text;
    std::vector<std::string> Rows;   // empty: refused
    int Line;
  };
  const TCase Cases[] = {
    {"an open quote closed by an inch mark two lines on",
     "1\t\"Деталь без кавычки\t1.5\r\n2\tТруба 1/2\"\t2.5\r\n3\tГайка\t3.5", {}, 1},
    {"and the mark in the next line's first column",
     "1\tБолт\t1\r\n2\t\"Деталь\t2\r\n3\"\tГайка\t3", {}, 2},
    {"and three lines down past another line",
     "1\tА\t1\r\n2\t\"Б\t2\r\n3\tВ\t3\r\n4\tКабель 3\"\t4", {}, 2},
    {"an open quote closed by the next line's quoted name",
     "1\t\"Болт\t1\r\n2\t\"Гайка\"\t2", {}, 1},
    {"a quoted part crossing a tab, then text", "1\t\"a\tb\" c\t1", {}, 1},
    {"a name in quotes, then more text", "1\t\"Ромашка\" ООО\t1,5",
     {"1|\"Ромашка\" ООО|1,5|<null>|<null>"}, 0},
    {"quotes twice and a doubled quote, read as typed", "1\t\"Ромашка\" и \"Лютик\"\r\n2\t\"a\"\"b\" c",
     {"1|\"Ромашка\" и \"Лютик\"|<null>|<null>|<null>", "2|\"a\"\"b\" c|<null>|<null>|<null>"}, 0},
    {"a quoted line break stays one value", "1\tА\t1\t\t\"строка 1\r\nстрока 2\"\r\n2\tБ",
     {"1|А|1|<null>|строка 1\r\nстрока 2", "2|Б|<null>|<null>|<null>"}, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    for (bool Wide : {false, true}) {
      SCOPED_TRACE(Wide ? "Unicode text" : "text");
      auto [T, G] = EmptyTarget();
      const QString Text = QString::fromUtf8(C.Text);
      TBoxAnswers Box({IDNO});
      try {
        ImportBytes(Wide ? ImportClassEh<TDBGridEhImportAsUnicodeText>() : ImportClassEh<TDBGridEhImportAsText>(), G,
                    Wide ? Utf16(Text) : Text.toUtf8());
        EXPECT_FALSE(C.Rows.empty()) << "imported";
      } catch (const Exception& E) {
        EXPECT_TRUE(C.Rows.empty()) << E.Message().toStdString();
        EXPECT_EQ(E.Message(), U("Неверный формат текста: в строке %1 кавычка не закрыта").arg(C.Line));
      }
      EXPECT_TRUE(Box.Texts.empty());
      EXPECT_EQ(Rows(T), C.Rows);
    }
  }
}

// 100,000 rows as another program writes them, '.' decimals and quoted
// names: every price exact. One quote left open in the middle stops the
// import before anything is stored and names its line.
TEST_F(DBGridEhImpExpTextTest, LargeImportExactOrNothingOnAnOpenQuote)
{
  constexpr int Count = 100000;
  QByteArray Text;
  Text.reserve(Count * 32);
  for (int I = 1; I <= Count; ++I)
    Text += QByteArray::number(I) + "\t\"Деталь " + QByteArray::number(I) + "\"\t" + QByteArray::number(I % 1000) +
            "." + QByteArray::number(I % 7) + "5\r\n";
  {
    auto [T, G] = EmptyTarget();
    TBoxAnswers Box({IDNO});
    ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), G, Text);
    EXPECT_TRUE(Box.Texts.empty());
    ASSERT_EQ(T->RecordCount(), Count);
    int Wrong = 0;
    for (T->First(); !T->Eof(); T->Next()) {
      const int Id = T->FieldByName(U("id"))->AsInteger();
      const double Expected = (Id % 1000) + ((Id % 7) * 10 + 5) / 100.0;
      if (T->FieldByName(U("n_price"))->AsFloat() != Expected ||
          T->FieldByName(U("s_name"))->AsString() != U("Деталь %1").arg(Id))
        ++Wrong;
    }
    EXPECT_EQ(Wrong, 0);
  }
  // Row 50,000 opens its name's quote and never closes it.
  const QByteArray Row = "50000\t\"Деталь 50000\"";
  const qsizetype At = Text.indexOf("\r\n" + Row) + 2;
  ASSERT_GT(At, 2);
  Text.replace(At, Row.size(), "50000\t\"Деталь 50000 без кавычки");
  auto [T, G] = EmptyTarget();
  TBoxAnswers Box({IDYES});
  try {
    ImportBytes(ImportClassEh<TDBGridEhImportAsText>(), G, Text);
    ADD_FAILURE() << "imported";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), U("Неверный формат текста: в строке 50000 кавычка не закрыта"));
  }
  EXPECT_TRUE(T->IsEmpty());
}
