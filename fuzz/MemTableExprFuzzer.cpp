// MemTableExprFuzzer.cpp: feeds texts to the memory table's expression
// compiler as a filter and as an aggregate, then runs what compiles over a
// few records. A filter must judge a record the same whether it reads the
// record's Variants or its packed values.
#include "gridlib/memtable/MemTableDataEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct TField {
  const char* Name;
  TFieldType Type;
};
// The position in this array is the field index used everywhere: ExprFieldIndex returns it, and
// ExprFieldValue uses it to pick a value from a row. Rows() must therefore list its values in this
// same order and number.
const TField Fields[] = {{"id", ftInteger}, {"name", ftWideString}, {"price", ftFloat},
                         {"d_date", ftDateTime}, {"flag", ftBoolean}, {"qty", ftLargeint}};
constexpr int FieldCount = int(sizeof Fields / sizeof Fields[0]);

class TStructure : public TExprStructureEh {
public:
  Integer ExprFieldCount() const override { return FieldCount; }
  // Looks names up without regard to case, so "PRICE" gives 2; -1 tells the parser there is no
  // such field.
  Integer ExprFieldIndex(const String& FieldName) const override
  {
    for (int I = 0; I < FieldCount; ++I)
      if (FieldName.compare(QLatin1String(Fields[I].Name), Qt::CaseInsensitive) == 0)
        return I;
    return -1;
  }
  TFieldType ExprFieldType(Integer Index) const override { return Fields[Index].Type; }
};

// Holds one row in both forms. FPacked is built either way, but ExprValues gives it out only when
// Packed was set; a null there leaves the evaluator with the Variants of ExprFieldValue.
class TRecord : public TExprRecordEh {
public:
  TRecord(const TRecDataValues& V, bool Packed) : FValues(V), FPacked(TRecValuesEh::FromVariants(V)), FUsePacked(Packed) {}
  Variant ExprFieldValue(Integer Index) const override { return FValues[Index]; }
  const TRecValuesEh* ExprValues() const override { return FUsePacked ? &FPacked : nullptr; }

private:
  TRecDataValues FValues;
  TRecValuesEh FPacked;
  bool FUsePacked;
};

class TWalk : public TExprRecordWalkEh {
public:
  explicit TWalk(const std::vector<TRecord>& R) : FRecords(R) {}
  Integer AccountableItemsCount() const override { return Integer(FRecords.size()); }
  const TExprRecordEh& GetAccountableRecord(Integer Index) const override { return FRecords[std::size_t(Index)]; }

private:
  // A reference, not a copy: the vector must outlive the walk and must not grow while it is in
  // use.
  const std::vector<TRecord>& FRecords;
};

// Two ordinary rows, with signs, fractions and Cyrillic text, and one that is Null throughout, so
// that each operator also meets missing values.
std::vector<TRecDataValues> Rows()
{
  return {
    {Variant(1), Variant(QStringLiteral("Болт М8")), Variant(1.5), Variant(TDateTime(45366.5)), Variant(true), Variant(Int64(10))},
    {Variant(-7), Variant(QStringLiteral("ёлка")), Variant(-0.25), Variant(TDateTime(0.0)), Variant(false), Variant(Int64(-1))},
    {Variant(Null), Variant(Null), Variant(Null), Variant(Null), Variant(Null), Variant(Null)},
  };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  // The clock moves between two reads of a record: no agreement to ask of it.
  if (Text.contains(QLatin1String("getdate"), Qt::CaseInsensitive))
    return 0;
  static TStructure Structure;
  static TMemTableEh Table(nullptr);
  std::vector<TRecord> Plain, Packed;
  for (const TRecDataValues& Row : Rows()) {
    Plain.emplace_back(Row, false);
    Packed.emplace_back(Row, true);
  }
  for (const TFilterOptions Options : {TFilterOptions{}, TFilterOptions{foCaseInsensitive}}) {
    // Set before the parser is built and the text compiled, so that both see this pass's options.
    Table.SetFilterOptionsValue(Options);
    TDataSetExprParserEh Filter(&Table, dsptFilterEh, &Structure);
    try {
      Filter.ParseExpression(Text);
    } catch (const Exception&) {
      // A text refused under one set of options is still tried under the other, and later as an
      // aggregate.
      continue;
    }
    for (std::size_t I = 0; I < Plain.size(); ++I) {
      bool A = false, B = false;
      bool RaisedA = false, RaisedB = false;
      try { A = Filter.IsCurRecordInFilter(Plain[I]); } catch (const Exception&) { RaisedA = true; }
      try { B = Filter.IsCurRecordInFilter(Packed[I]); } catch (const Exception&) { RaisedB = true; }
      // An error raised by both reads counts as agreement. A and B are compared only when neither
      // raised, since otherwise one still holds its initial false.
      if (RaisedA != RaisedB || (!RaisedA && A != B))
        std::abort();   // the two reads of one record disagree
    }
  }
  TDataSetExprParserEh Aggregate(&Table, dsptAggregateEh, &Structure);
  try {
    Aggregate.ParseExpression(Text);
    // Only the Variant form is aggregated; the result is dropped, as an exception or any value
    // will do.
    TWalk Walk(Plain);
    (void)Aggregate.CalcAggregateValue(Walk);
  } catch (const Exception&) {
  }
  return 0;
}
