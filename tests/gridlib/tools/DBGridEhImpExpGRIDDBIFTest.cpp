// DBGridEhImpExpGRIDDBIFTest.cpp: the grid's own record format between
// grids on memory tables: its bytes, exact round trips, values by
// position, and hostile streams refused before anything is stored.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"

#include <gtest/gtest.h>

using namespace impexp_test;

namespace {

// Builds streams of the grid's record format byte by byte, then compares them with an export or
// feeds them to the import. A stream is the letters GRIDDBI, a version byte, a 32-bit column
// count, two bytes per column, then tagged values record after record and a closing zero tag.
// Nothing marks where a record ends: the column count alone divides the values. Integers and
// doubles are copied as they lie in memory, so the expected bytes assume a little-endian machine.
QByteArray Le32(qint32 V) { return QByteArray(reinterpret_cast<const char*>(&V), 4); }
// Gives 12 bytes plus 2 per column, so 16 for two columns. Header(0).left(8) keeps just the
// letters and version, which lets a test append a column count of its own.
QByteArray Header(qint32 Cols, char Version = 1)
{
  QByteArray B("GRIDDBI");
  B += Version;
  B += Le32(Cols);
  for (qint32 I = 0; I < Cols; ++I)
    B += QByteArray("\x01\x00", 2);
  return B;
}
// Tag 3 and four bytes, five in all.
QByteArray IntValue(qint32 V) { return QByteArray("\x03", 1) + Le32(V); }
// Tag 7, then the length in bytes, not characters, then UTF-16 without a terminator. Three letters
// give length 6 and 11 bytes in all; an empty text is the tag and a zero length.
QByteArray WideValue(const QString& S)
{
  return QByteArray("\x07", 1) + Le32(qint32(S.size() * 2)) +
         QByteArray(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
}
// The explicit length is needed: without it the zero byte would end the string and the array would
// be empty.
const QByteArray EndTag("\x00", 1);

class DBGridEhImpExpGRIDDBIFTest : public ImpExpGridTest {
protected:
  QByteArray Export(TDBGridEh* G, bool All = true)
  {
    TMemoryStream S;
    ExportDBGridEhToStream(ExportClassEh<TDBGridEhExportAsGRIDDBIF>(), G, &S, All);
    return S.Bytes();
  }
  // A malformed stream leaves here as an exception, which the tests catch; a date the field cannot
  // take is reported through the message box instead.
  void Import(TDBGridEh* G, const QByteArray& Bytes)
  {
    TBytesStream S(Bytes);
    ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsGRIDDBIF>(), G, &S, false);
  }
};

TEST_F(DBGridEhImpExpGRIDDBIFTest, TwoIntegerColumnsOfThreeRecordsAre47Bytes)
{
  TMemTableEh* T = MakeTable({{1, U("a")}, {2, U("b")}, {3, U("c")}});
  TDBGridEh* G = ShowGrid(T);
  for (Integer I = 1; I < 5; ++I)
    G->Columns()->Columns(I)->SetVisible(false);
  // A second column on the same field makes each record write its id twice, giving two integer
  // columns.
  TColumnEh* Again = G->Columns()->Add();
  Again->SetFieldName(U("id"));
  EXPECT_EQ(Export(G), Header(2) + IntValue(1) + IntValue(1) + IntValue(2) + IntValue(2) + IntValue(3) +
                         IntValue(3) + EndTag);
  // 12 bytes of fixed header, 4 for two columns, six values of 5 bytes and the end tag: 12 + 4 +
  // 30 + 1 = 47.
  EXPECT_EQ(Export(G).size(), 47);
}

// Every value comes back as it was: Null stays Null and empty text stays
// empty text, whatever characters a text holds.
TEST_F(DBGridEhImpExpGRIDDBIFTest, RoundTripKeepsEveryValueExactly)
{
  // The third date is day zero of TDateTime, so a zero value must not come back as Null. Its name
  // is Null while its note is empty text, and the two must stay distinct.
  TMemTableEh* Source = MakeTable({
    {1, U("Болт М6; \"оцинк.\""), 12.5, EncodeDate(2026, 1, 31), U("строка 1\r\nстрока 2\tтаб")},
    {2, U(""), -0.25, {}, U("Ω 中 ёж")},
    {{}, {}, {}, EncodeDate(1899, 12, 30), U("")},
  });
  TDBGridEh* G = ShowGrid(Source);
  auto [T, Target] = EmptyTarget();
  Import(Target, Export(G));
  EXPECT_EQ(Rows(T), Rows(Source));
  // Only the third record has a Null name, so this relies on the cursor standing there after the
  // rows were compared.
  EXPECT_TRUE(T->FieldByName(U("s_name"))->IsNull());
  T->First();
  T->Next();
  EXPECT_FALSE(T->FieldByName(U("s_name"))->IsNull()) << "an empty text is not Null";
}

TEST_F(DBGridEhImpExpGRIDDBIFTest, ValuesGoToColumnsByPosition)
{
  TMemTableEh* T = MakeTable({{1, U("a"), 1.0}, {2, U("b"), 2.0}});
  TDBGridEh* G = ShowGrid(T);
  // Values fill the selected columns in order: the first goes to the number, the second to the
  // price, and the name between them is skipped.
  SelectColumns(G, {0, 2});
  // Three values a record into two columns: a third value would be lost, so
  // nothing is stored and the record and field are named.
  const std::vector<std::string> Before = Rows(T);
  try {
    Import(G, Header(3) + IntValue(7) + WideValue(U("")) + WideValue(U("x")) + IntValue(8) +
                QByteArray("\x01", 1) + WideValue(U("y")) + EndTag);
    ADD_FAILURE() << "the third values were dropped";
  } catch (const Exception& E) {
    // The first value that would be lost is the "x" of record 1; the "y" of record 2 is not
    // mentioned.
    EXPECT_EQ(E.Message(), U("Вставка не выполнена, ничего не записано: в записи 1 поле 3 (\"x\") некуда вставить, "
                             "столбцов для вставки: 2."));
  }
  EXPECT_EQ(Rows(T), Before);
  // An empty third value is no loss; a value without a field (tag 1)
  // stores nothing; empty text in a number is Null.
  Import(G, Header(3) + IntValue(7) + WideValue(U("")) + WideValue(U("")) + IntValue(8) +
              QByteArray("\x01", 1) + QByteArray("\x01", 1) + EndTag);
  // Existing records are overwritten. In the first, 7 replaces the number and empty text makes the
  // price Null; in the second, 8 replaces the number and tag 1 leaves the price at 2.
  EXPECT_EQ(Rows(T), (std::vector<std::string>{"7|a|<null>|<null>|<null>", "8|b|2|<null>|<null>"}));

  // A day count no calendar date has is refused through the error box.
  SelectColumns(G, {3});
  double Far = 1e300;
  TBoxAnswers Box({IDYES});
  Import(G, Header(1) + QByteArray("\x04", 1) + QByteArray(reinterpret_cast<const char*>(&Far), 8) + EndTag);
  ASSERT_EQ(Box.Texts.size(), 1u);
  EXPECT_TRUE(Box.Texts[0].contains(U("is not a valid date"))) << Box.Texts[0].toStdString();
  EXPECT_EQ(Rows(T)[0], "7|a|<null>|<null>|<null>");
}

// Decimals go as their exact text, so that every digit comes back; a
// record written the older way, as a double, is still read.
TEST_F(DBGridEhImpExpGRIDDBIFTest, DecimalsComeBackExactly)
{
  // Builds a table with two decimal fields of scale 4 and a grid on it. Calls share one form, and
  // the fixture's lists own the table and data source, so the returned pointers stay valid after
  // the lambda ends.
  const auto DecimalTable = [this] {
    auto T = std::make_unique<TMemTableEh>(nullptr);
    for (auto [Name, Type] : {std::pair{"n_exact", ftFMTBcd}, std::pair{"n_money", ftBCD}}) {
      TFieldDef* D = T->FieldDefs()->AddFieldDef();
      D->SetName(U(Name));
      D->SetDataType(Type);
      D->SetSize(4);
      D->SetPrecision(19);
    }
    T->CreateDataSet();
    auto* G = new TDBGridEh(Form ? Form : (Form = new TForm(Application, 0)));
    G->SetParent(Form);
    G->SetBounds(8, 8, 400, 200);
    for (const char* F : {"n_exact", "n_money"})
      G->Columns()->Add()->SetFieldName(U(F));
    auto Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(T.get());
    G->SetDataSource(Source.get());
    G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopAppendEh});
    G->Selection()->SetSelectionType(gstNon);
    Sources.push_back(std::move(Source));
    Tables.push_back(std::move(T));
    return std::pair{Tables.back().get(), G};
  };
  auto [From, FromGrid] = DecimalTable();
  // Up to 19 significant digits, more than a double can carry, so a detour through floating point
  // would show. The largest negative amount lies one step inside the range of a 64-bit integer
  // scaled by 10000.
  const char* Values[][2] = {{"12345678901234.5678", "123456789012345.6789"},
                             {"-99999999999999.9999", "-922337203685477.5807"},
                             {"0.1", "0.0001"}};
  for (const auto& V : Values) {
    From->Append();
    From->FieldByName(U("n_exact"))->SetAsVariant(VarFMTBcdCreate(U(V[0])));
    From->FieldByName(U("n_money"))->SetAsVariant(VarFMTBcdCreate(U(V[1])));
    From->Post();
  }
  // Reads both fields in a form independent of locale and puts the cursor back on the first
  // record.
  const auto Exact = [](TDataSet* T) {
    std::vector<std::string> R;
    for (T->First(); !T->Eof(); T->Next())
      R.push_back((VarFMTBcdToInvariantStr(T->FieldByName(U("n_exact"))->AsVariant()) + U("|") +
                   VarFMTBcdToInvariantStr(T->FieldByName(U("n_money"))->AsVariant())).toStdString());
    T->First();
    return R;
  };
  // Checks the source first: digits lost while storing would otherwise pass unnoticed, as both
  // sides would be equally wrong.
  ASSERT_EQ(Exact(From)[0], "12345678901234.5678|123456789012345.6789");
  const QByteArray Bytes = Export(FromGrid);
  EXPECT_TRUE(Bytes.contains(WideValue(U("12345678901234.5678")))) << "the exact text, which any reader takes";
  auto [To, ToGrid] = DecimalTable();
  Import(ToGrid, Bytes);
  EXPECT_EQ(Exact(To), Exact(From));

  // Older records: the same columns as doubles.
  auto [Old, OldGrid] = DecimalTable();
  // Two columns and four doubles make two records: 2.5 with -0.125, then 1.0 with 0.0001. They
  // read back padded to four decimals.
  QByteArray Doubles = Header(2);
  for (double V : {2.5, -0.125, 1.0, 0.0001}) {
    Doubles += QByteArray("\x04", 1);
    Doubles += QByteArray(reinterpret_cast<const char*>(&V), 8);
  }
  Import(OldGrid, Doubles + EndTag);
  EXPECT_EQ(Exact(Old), (std::vector<std::string>{"2.5000|-0.1250", "1.0000|0.0001"}));
}

// Streams another program could have put on the clipboard.
TEST_F(DBGridEhImpExpGRIDDBIFTest, HostileStreamsAreRefusedAndNothingIsStored)
{
  const QString FormatError = U("TDBGridEhImportAsGRIDDBIF.ReadPrefix: Неверный формат GRIDDBIF");
  // 33 bytes: header 16, integer 5, text 11, end tag 1. The cases below damage this stream or
  // build a small one with a single defect.
  const QByteArray Good = Header(2) + IntValue(5) + WideValue(U("абв")) + EndTag;
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    QString Error;
  };
  // The oversized text length is even, so it is not refused merely for being odd. The unknown tag
  // follows a valid value, which shows that values already read are not stored either.
  std::vector<TCase> Cases = {
    {"another signature", QByteArray("GRIDDBX") + Good.mid(7), FormatError},
    {"a text length past the data", Header(1) + QByteArray("\x07", 1) + Le32(0x7FFFFFFE) + EndTag, FormatError},
    {"a negative length", Header(1) + QByteArray("\x05", 1) + Le32(-4) + EndTag, FormatError},
    {"an odd UTF-16 length", Header(1) + QByteArray("\x07", 1) + Le32(3) + QByteArray("abc") + EndTag, FormatError},
    {"a column count past the data", Header(0).left(8) + Le32(0x40000000) + EndTag, FormatError},
    {"a negative column count", Header(0).left(8) + Le32(-1) + EndTag, FormatError},
    {"no end tag", Good.left(Good.size() - 1), FormatError},
    {"values but no columns", Header(0) + IntValue(5) + EndTag, FormatError},
    {"an unknown tag", Header(1) + IntValue(5) + QByteArray("\x09", 1) + EndTag,
     U("ReadValueFromGRIDDBIFStream: Unixpected value type: 9")},
  };
  // Cuts after 0 to 31 bytes; the cut at 32, losing just the end tag, is listed above.
  for (qsizetype Cut = 0; Cut < Good.size() - 1; ++Cut)
    Cases.push_back({"cut short", Good.left(Cut), FormatError});
  TMemTableEh* T = MakeTable({{1, U("a")}});
  TDBGridEh* G = ShowGrid(T);
  // With no selection the import starts at the current cell, here the number column of the current
  // record.
  G->Selection()->SetSelectionType(gstNon);
  G->SetSelectedIndex(0);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " " + C.Bytes.toHex().toStdString());
    T->First();
    try {
      Import(G, C.Bytes);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), C.Error);
    }
    EXPECT_EQ(Rows(T), std::vector<std::string>{"1|a|<null>|<null>|<null>"});
    // A refusal must not leave the record in edit or insert state.
    EXPECT_EQ(T->State(), dsBrowse);
  }
  // A version other than 1 is read.
  QByteArray Version2 = Good;
  // Index 7 is the version byte, right after the seven letters.
  Version2[7] = 2;
  T->First();
  Import(G, Version2);
  // The cursor stood on the only record, so it is overwritten and no second one is added.
  EXPECT_EQ(Rows(T), std::vector<std::string>{"5|абв|<null>|<null>|<null>"});
}

} // namespace
