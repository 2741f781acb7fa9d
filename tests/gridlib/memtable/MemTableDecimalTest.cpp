// MemTableDecimalTest.cpp: FMT BCD columns keep every digit a Double would
// lose: writes of each kind under the Russian settings, the overflow of the
// declared precision, sorting, a unique index and the stream form.
#include "gridlib/memtable/MemTableEh.h"
#include "MemTableTestSupport.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

using mttest::S;

// The overflow check of the column, reachable without the field's own.
class TCheckedMemTable : public TMemTableEh {
public:
  using TMemTableEh::TMemTableEh;
  using TCustomMemTableEh::CheckFieldDataVarValue;
};

// id, and amount numeric(24,4) as the server would describe it.
std::unique_ptr<TCheckedMemTable> DecimalTable()
{
  auto T = std::make_unique<TCheckedMemTable>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("amount"), ftFMTBcd, 4);
  // The size given to Add is the scale of an FMT BCD column, so the precision has to be set apart,
  // and before CreateDataSet builds the column. Precision 24 with scale 4 leaves 20 whole digits,
  // the limit the overflow cases press on.
  T->FieldDefs()->Items(1)->SetPrecision(24);
  T->CreateDataSet();
  return T;
}

// The amount comes as invariant text with a point and goes in as a decimal variant, so neither a
// Double nor the regional comma touches it. The table must be open. If Post throws, the new row is
// still pending and the caller has to cancel it.
void AddRow(TDataSet* T, int Id, const char* Invariant)
{
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(Id);
  T->FieldByName(S("amount"))->SetValue(VarFMTBcdCreate(S(Invariant)));
  T->Post();
}

// Walks the rows in view order, so the result shows the current sort, and leaves the cursor past
// the last row. The amount column must be an FMT BCD field, or the cast gives null. The text is
// padded to the scale: 9 reads as 9.0000.
std::vector<String> Amounts(TDataSet* T)
{
  std::vector<String> R;
  for (T->First(); !T->Eof(); T->Next())
    R.push_back(dynamic_cast<TFMTBCDField*>(T->FieldByName(S("amount")))->AsDecimalText());
  return R;
}

TEST(MemTableDecimal, EachKindOfWriteReadsBackExactly)
{
  auto T = DecimalTable();
  struct TCase {
    const char* What;
    std::function<void(TField*)> Write;
    const char* Exact;   // the stored decimal, scale of the field
    const char* Shown;   // AsString under the program's Russian settings
  };
  // 99999999999999999999.9999 fills all 24 digits. 1.00005 has five decimals and rounds up to
  // 1.0001. The raw Currency value counts ten-thousandths, so -922337203685477 stands for
  // -92233720368.5477.
  const TCase Cases[] = {
      {"typed text", [](TField* F) { F->SetAsString(S("12345678901234567,1234")); }, "12345678901234567.1234",
       "12345678901234567,1234"},
      {"a text variant", [](TField* F) { F->SetValue(Variant(S("-0,0001"))); }, "-0.0001", "-0,0001"},
      {"a text with a point", [](TField* F) { F->SetValue(Variant(S("99999999999999999999.9999"))); },
       "99999999999999999999.9999", "99999999999999999999,9999"},
      {"a double", [](TField* F) { F->SetValue(Variant(-0.0001)); }, "-0.0001", "-0,0001"},
      {"a decimal", [](TField* F) { F->SetValue(VarFMTBcdCreate(S("99999999999999999999.9999"))); },
       "99999999999999999999.9999", "99999999999999999999,9999"},
      {"a decimal rounded to the scale", [](TField* F) { F->SetValue(VarFMTBcdCreate(S("1.00005"))); }, "1.0001",
       "1,0001"},
      {"an amount", [](TField* F) { F->SetAsCurrency(Currency::FromRaw(-922337203685477LL)); },
       "-92233720368.5477", "-92233720368,5477"},
  };
  // Id is also the row's position counted from one: rows are only appended, so Rec(Id - 1) below
  // is the record just posted.
  int Id = 0;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(++Id);
    C.Write(T->FieldByName(S("amount")));
    T->Post();
    // Closing and opening again makes the checks read what the table stored, not what the edit
    // left in the field. The rows survive the close, and Last lands on the newest one.
    T->Close();
    T->Open();
    T->Last();
    auto* Amount = dynamic_cast<TFMTBCDField*>(T->FieldByName(S("amount")));
    EXPECT_EQ(Amount->AsDecimalText(), S(C.Exact));
    EXPECT_EQ(Amount->AsString(), S(C.Shown));
    // Text, Double and Currency all have to come back as the decimal kind, whatever was written.
    EXPECT_EQ(VarType(Amount->Value()), varFMTBcd);
    EXPECT_EQ(VarFMTBcdToInvariantStr(Amount->Value()), S(C.Exact));
    EXPECT_EQ(VarFMTBcdToInvariantStr(T->MemTableData()->RecordsList()->Rec(Id - 1)->Value(1)), S(C.Exact))
        << "the storage holds the decimal itself";
  }
}

TEST(MemTableDecimal, PrecisionOverflowIsRefused)
{
  auto T = DecimalTable();
  AddRow(T.get(), 1, "1.5");
  TField* Amount = T->FieldByName(S("amount"));
  // The refusal comes from the assignment itself, before any Post, and the field still shows the
  // old 1,5. Cancel then ends the edit.
  T->Edit();
  EXPECT_THROW(Amount->SetAsString(S("123456789012345678901")), EOverflow) << "21 whole digits in (24,4)";
  EXPECT_EQ(Amount->AsString(), S("1,5"));
  T->Cancel();

  // the column's own check, for values that reach it past the field
  const struct {
    Variant In;
    const char* Out;   // empty: refused
  } Cases[] = {
      {VarFMTBcdCreate(S("99999999999999999999.9999")), "99999999999999999999.9999"},
      {VarFMTBcdCreate(S("-99999999999999999999.99994")), "-99999999999999999999.9999"},
      {VarFMTBcdCreate(S("99999999999999999999.99995")), ""},   // rounds to 21 whole digits
      {VarFMTBcdCreate(S("100000000000000000000")), ""},
      {Variant(S("12.34567")), "12.3457"},   // invariant text, as the field hands it over
      {Variant(Int64(-7)), "-7.0000"},
      {Variant(1e21), ""},
      {VarFMTBcdCreate(S("0.00")), "0.00"},   // zero is not checked
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(VarToStr(C.In).toStdString());
    // The check takes the variant by reference and replaces it with the converted value, so it
    // works on a copy and the case stays as listed.
    Variant V = C.In;
    if (*C.Out == 0) {
      // Caught by hand rather than with EXPECT_THROW, so that the message can be compared as well.
      try {
        T->CheckFieldDataVarValue(Amount, V);
        ADD_FAILURE() << "not refused: " << VarToStr(V).toStdString();
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), S("BCD overflow"));
      }
    } else {
      T->CheckFieldDataVarValue(Amount, V);
      EXPECT_EQ(VarType(V), varFMTBcd);
      // The scale shows whether the value was converted: -7 comes out as -7.0000, while zero
      // passes through as it came and keeps its two decimals, 0.00.
      EXPECT_EQ(VarFMTBcdToInvariantStr(V), S(C.Out));
    }
  }
}

TEST(MemTableDecimal, SortAndUniqueIndexGoInNumericOrder)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("amount"), ftFMTBcd, 4);
  T->FieldDefs()->Items(1)->SetPrecision(24);
  // The index has to be declared before CreateDataSet, which makes it along with the columns.
  T->IndexDefs()->Add(S("ByAmount"), S("amount"), {ixUnique});
  T->CreateDataSet();
  // the last two differ past a Double's digits; "10" must come after "9"
  const char* Values[] = {"10", "9", "-0.0001", "12345678901234567.1234", "12345678901234567.1233", "-10"};
  // Ids follow the order of Values, so 4 is the amount ending in .1234, 5 the one ending in .1233
  // and 6 is -10. The id lists below are read that way.
  int Id = 0;
  for (const char* V : Values)
    AddRow(T.get(), ++Id, V);
  T->SetSortOrder(S("amount"));
  EXPECT_EQ(Amounts(T.get()), (std::vector<String>{S("-10.0000"), S("-0.0001"), S("9.0000"), S("10.0000"),
                                                   S("12345678901234567.1233"), S("12345678901234567.1234")}));
  T->SetSortOrder(S("amount DESC"));
  EXPECT_EQ(mttest::Ids(T.get()), (std::vector<int>{4, 5, 1, 2, 3, 6}));

  // the same number written with another scale is the same key
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(7);
  T->FieldByName(S("amount"))->SetValue(VarFMTBcdCreate(S("9.00")));
  EXPECT_THROW(T->Post(), EDatabaseError);
  // The refused row is still being inserted; it has to be dropped before the next Append.
  T->Cancel();
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(7);
  T->FieldByName(S("amount"))->SetValue(VarFMTBcdCreate(S("12345678901234567.1235")));
  T->Post();   // distinct only in the last digit
  EXPECT_EQ(T->RecordCount(), 7);

  // The neighbours ending in .1234 (id 4) and .1235 (id 7) are both in the table, so finding id 5
  // needs a comparison of every digit.
  EXPECT_TRUE(T->Locate(S("amount"), VarFMTBcdCreate(S("12345678901234567.1233")), {}));
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 5);
}

TEST(MemTableDecimal, FiltersAndAggregatesKeepTheDigits)
{
  auto T = DecimalTable();
  AddRow(T.get(), 1, "12345678901234567.1234");
  AddRow(T.get(), 2, "0.0001");
  AddRow(T.get(), 3, "-2");
  // At this size Doubles are 2 apart: the literal and the amount of row 1 would both become
  // 12345678901234568, and the strict comparison would find no row.
  T->SetFilter(S("amount > 12345678901234567"));
  T->SetFilteredValue(true);
  EXPECT_EQ(mttest::Ids(T.get()), (std::vector<int>{1}));
  // The filter goes off first, so that the aggregates below take in all three rows.
  T->SetFilteredValue(false);

  TAggrResultArr Results;
  // Two empty bookmarks ask for the whole table, and Results is indexed by the aggregate's own
  // enumerator. The sum is 12345678901234567.1234 + 0.0001 - 2 = 12345678901234565.1235, more
  // digits than a Double can hold.
  static_cast<IMemTableEh*>(T.get())->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S("amount"), Results,
                                                                  {agfSumEh, agfMin, agfMax});
  EXPECT_EQ(VarFMTBcdToInvariantStr(Results[agfSumEh]), S("12345678901234565.1235"));
  EXPECT_EQ(VarFMTBcdToInvariantStr(Results[agfMin]), S("-2.0000"));
  EXPECT_EQ(VarFMTBcdToInvariantStr(Results[agfMax]), S("12345678901234567.1234"));
}

}  // namespace
