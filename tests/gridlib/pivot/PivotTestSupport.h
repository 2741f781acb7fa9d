// PivotTestSupport.h: what the pivot build tests share: random sales rows in
// a memory table, the cells of a build gathered by level and key, and a
// plain group-by over the same rows to compare them with.
#pragma once

#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/rtl/DateUtils.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace pivottest {

inline String S(const char* Text) { return QString::fromUtf8(Text); }

struct TSaleRow {
  Variant Region;   // text or Null
  Variant City;     // integer or Null
  Variant Day;      // date-time or Null
  Variant Amount;   // integer or Null
  Variant Price;    // float
};

inline std::vector<TSaleRow> RandomSales(int Count, quint32 Seed)
{
  QRandomGenerator R(Seed);
  const Variant Regions[] = {S("Север"), S("Юг"), S("O'Brien"), Null};
  std::vector<TSaleRow> Rows;
  for (int I = 0; I < Count; ++I) {
    TSaleRow Row;
    Row.Region = Regions[R.bounded(4)];
    Row.City = R.bounded(6) == 0 ? Variant(Null) : Variant(Integer(R.bounded(1, 5)));
    if (R.bounded(10) == 0)
      Row.Day = Null;
    else
      Row.Day = Variant(IncMinute(EncodeDate(2023, 1, 1), Int64(R.bounded(3 * 365 * 24 * 60))));
    Row.Amount = R.bounded(8) == 0 ? Variant(Null) : Variant(Integer(R.bounded(-50, 1000)));
    Row.Price = double(R.bounded(10000)) / 4;
    Rows.push_back(Row);
  }
  return Rows;
}

inline std::unique_ptr<TMemTableEh> SalesTable(const std::vector<TSaleRow>& Rows)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("region"), ftWideString, 30);
  T->FieldDefs()->Add(S("city"), ftInteger);
  T->FieldDefs()->Add(S("day"), ftDateTime);
  T->FieldDefs()->Add(S("amount"), ftInteger);
  T->FieldDefs()->Add(S("price"), ftFloat);
  T->CreateDataSet();
  TRecordsListEh* List = T->MemTableData()->RecordsList();
  for (const TSaleRow& Row : Rows) {
    TMemoryRecordEh* Rec = List->NewRecord();
    const Variant Values[] = {Row.Region, Row.City, Row.Day, Row.Amount, Row.Price};
    for (Integer I = 0; I < 5; ++I)
      Rec->SetDataValue(I, dvvValueEh, Values[I]);
    List->AddRecord(Rec);
  }
  T->First();
  return T;
}

// A key as text: "∅" for Null, dates as yyyy-mm-dd hh:nn.
inline String KeyText(const Variant& V)
{
  if (V.IsNull())
    return S("∅");
  if (V.VType() == varDate)
    return FormatDateTime(S("yyyy-mm-dd hh:nn"), V.AsDateTime());
  return VarToStr(V);
}

inline String NumberText(const Variant& V)
{
  return V.IsNull() || V.IsEmpty() ? S("∅") : QString::number(V.AsDouble(), 'g', 12);
}

// Cells by "i/j|row keys|col keys": i fixed row keys, j fixed column keys;
// the value texts of the value fields.
using TCellsMap = std::map<String, std::vector<String>>;

inline String CellKey(Integer I, Integer J, const std::vector<Variant>& RowKeys, const std::vector<Variant>& ColKeys)
{
  String K = QStringLiteral("%1/%2|").arg(I).arg(J);
  for (Integer P = 0; P < I; ++P)
    K += KeyText(RowKeys[size_t(P)]) + QLatin1Char(';');
  K += QLatin1Char('|');
  for (Integer P = 0; P < J; ++P)
    K += KeyText(ColKeys[size_t(P)]) + QLatin1Char(';');
  return K;
}

inline Integer FixedCount(const std::vector<Variant>& Keys)
{
  Integer N = 0;
  while (N < Integer(Keys.size()) && !Keys[size_t(N)].IsEmpty())
    ++N;
  return N;
}

// Every cell the two aggregate tables hold; a second cell for the same key
// is a fault of the build and fails.
inline TCellsMap BuiltCells(TPivotDataSourceEh& DS, bool& Duplicate)
{
  const Integer R = DS.ActualRowFlds()->Count();
  const Integer C = DS.ActualColFlds()->Count();
  const Integer V = DS.ActualValueFields()->Count();
  TCellsMap Cells;
  Duplicate = false;
  auto Take = [&](TMemoryRecordEh* Rec, Integer RowStart, Integer ColStart) {
    std::vector<Variant> RowKeys, ColKeys;
    for (Integer P = 0; P < R; ++P)
      RowKeys.push_back(Rec->Value(RowStart + P));
    for (Integer P = 0; P < C; ++P)
      ColKeys.push_back(Rec->Value(ColStart + P));
    std::vector<String> Values;
    bool AllEmpty = true;
    for (Integer I = 0; I < V; ++I) {
      const Variant X = Rec->Value(R + C + I);
      AllEmpty = AllEmpty && X.IsEmpty();
      Values.push_back(NumberText(X));
    }
    if (AllEmpty)
      return;   // a grand-total row placeholder
    const Integer I = FixedCount(RowKeys);
    const Integer J = FixedCount(ColKeys);
    if (!Cells.emplace(CellKey(I, J, RowKeys, ColKeys), Values).second)
      Duplicate = true;
  };
  for (TMemoryRecordEh* Rec : DS.ResultAggrTable()->MemTableData()->RecordsList()->Recs())
    Take(Rec, 0, R);
  for (TMemoryRecordEh* Rec : DS.TransResultAggrTable()->MemTableData()->RecordsList()->Recs())
    Take(Rec, C, 0);
  return Cells;
}

// The reference: for every prefix pair (i, j) a plain group-by over Rows.
// RowKeys/ColKeys give a row's full keys; Values its value-field values.
struct TReferenceLayout {
  std::function<std::vector<Variant>(const TSaleRow&)> RowKeys, ColKeys;
  std::vector<std::function<Variant(const std::vector<const TSaleRow*>&)>> Aggregates;
};

inline TCellsMap ReferenceCells(const std::vector<TSaleRow>& Rows, const TReferenceLayout& L,
                                const std::function<bool(const TSaleRow&)>& Keep)
{
  if (Rows.empty())
    return {};
  const Integer R = Integer(L.RowKeys(Rows.front()).size());
  const Integer C = Integer(L.ColKeys(Rows.front()).size());
  TCellsMap Cells;
  for (Integer I = 0; I <= R; ++I)
    for (Integer J = 0; J <= C; ++J) {
      std::map<String, std::vector<const TSaleRow*>> Groups;
      for (const TSaleRow& Row : Rows)
        if (Keep(Row))
          Groups[CellKey(I, J, L.RowKeys(Row), L.ColKeys(Row))].push_back(&Row);
      for (const auto& [Key, Members] : Groups) {
        std::vector<String> Values;
        for (const auto& A : L.Aggregates)
          Values.push_back(NumberText(A(Members)));
        Cells[Key] = Values;
      }
    }
  return Cells;
}

inline Variant RefSum(const std::vector<const TSaleRow*>& M)
{
  Variant S = Null;
  for (const TSaleRow* R : M)
    if (!R->Amount.IsNull())
      S = S.IsNull() ? Variant(Int64(R->Amount.AsInteger())) : Variant(S.AsInt64() + R->Amount.AsInteger());
  return S;
}

inline Variant RefCount(const std::vector<const TSaleRow*>& M)
{
  Integer N = 0;
  for (const TSaleRow* R : M)
    N += R->Amount.IsNull() ? 0 : 1;
  return N == 0 ? Variant(Null) : Variant(N);
}

inline Variant RefMaxPrice(const std::vector<const TSaleRow*>& M)
{
  double Max = -1;
  for (const TSaleRow* R : M)
    Max = std::max(Max, R->Price.AsDouble());
  return Max;
}

inline Variant YearStart(const Variant& Day)
{
  return Day.IsNull() ? Variant(Null) : Variant(EncodeDate(YearOf(Day.AsDateTime()), 1, 1));
}

inline Variant MonthStart(const Variant& Day)
{
  return Day.IsNull() ? Variant(Null) : Variant(EncodeDate(YearOf(Day.AsDateTime()), MonthOf(Day.AsDateTime()), 1));
}

// Rows region, city; columns day.Year, day.Month; values amount sum and
// count, price max.
inline void DefineSalesLayout(TPivotDataSourceEh& DS)
{
  DS.PivotFields()->AddAllPivotFields(true);
  DS.PivotDataStructBeginUpdate();
  DS.RowFields()->Add(S("region"));
  DS.RowFields()->Add(S("city"));
  DS.ColumnFields()->Add(S("day.Year"));
  DS.ColumnFields()->Add(S("day.Month"));
  auto AddValue = [&](const char* Field, TPivotValueTypeEh Kind) {
    TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
    V->SetPivotFieldName(S(Field));
    V->SetSumFunction(Kind);
  };
  AddValue("amount", svtSumEh);
  AddValue("amount", svtCountEh);
  AddValue("price", svtMaxEh);
  DS.PivotDataStructEndUpdate();
}

// A data source with the sales layout over a table of Rows.
struct TSalesSource {
  explicit TSalesSource(const std::vector<TSaleRow>& Rows) : Table(SalesTable(Rows))
  {
    DS.SetDataSet(Table.get());
    DefineSalesLayout(DS);
  }
  std::unique_ptr<TMemTableEh> Table;
  TPivotDataSourceEh DS{nullptr};
};

// The cells of the sales layout built over Rows; a cell twice fails.
inline TCellsMap BuildSalesCells(const std::vector<TSaleRow>& Rows)
{
  TSalesSource Sales(Rows);
  Sales.DS.LoadAndBuildPivotData();
  bool Duplicate = false;
  TCellsMap Cells = BuiltCells(Sales.DS, Duplicate);
  EXPECT_FALSE(Duplicate);
  return Cells;
}

inline TReferenceLayout SalesReference()
{
  TReferenceLayout L;
  L.RowKeys = [](const TSaleRow& R) { return std::vector<Variant>{R.Region, R.City}; };
  L.ColKeys = [](const TSaleRow& R) { return std::vector<Variant>{YearStart(R.Day), MonthStart(R.Day)}; };
  L.Aggregates = {RefSum, RefCount, RefMaxPrice};
  return L;
}

inline void ExpectSameCells(const TCellsMap& Built, const TCellsMap& Reference)
{
  EXPECT_EQ(Built.size(), Reference.size());
  for (const auto& [Key, Values] : Reference) {
    auto It = Built.find(Key);
    if (It == Built.end()) {
      ADD_FAILURE() << "missing cell " << Key.toStdString();
      continue;
    }
    EXPECT_EQ(It->second, Values) << Key.toStdString();
  }
  for (const auto& [Key, Values] : Built)
    if (!Reference.count(Key))
      ADD_FAILURE() << "cell the data does not have " << Key.toStdString();
}

} // namespace pivottest
