// PivotFieldsTest.cpp: pivot fields: date slicing and its labels, the fields
// made from a dataset, the aggregate kind proposed, the filter texts and the
// column-filter text written and read back.
#include "PivotTestSupport.h"

#include <gtest/gtest.h>

using namespace pivottest;

namespace {

TDateTime At(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word Sec = 0, Word MS = 0)
{
  return EncodeDateTime(Y, M, D, H, N, Sec, MS);
}

} // namespace

TEST(PivotFieldSlicing, LevelsCutTheValue)
{
  TPivotFieldsEh Fields(nullptr);
  TPivotFieldEh* F = Fields.Add();
  const TDateTime V = At(2024, 5, 15, 14, 37, 22, 500);
  struct Case {
    TFieldDateTimeSliceLevelEh Level;
    TDateTime Expected;
  };
  const Case Cases[] = {
    {dtslYearEh, At(2024, 1, 1)},          {dtslQuarterEh, At(2024, 4, 1)},
    {dtslMonthEh, At(2024, 5, 1)},         {dtslWeekEh, At(2024, 5, 13)},
    {dtslDayEh, At(2024, 5, 15)},          {dtslHourEh, At(2024, 5, 15, 14)},
    {dtslMinEh, At(2024, 5, 15, 14, 37)},  {dtslSecEh, At(2024, 5, 15, 14, 37, 22)},
    {dtslMSecEh, V},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Level));
    F->SetSliceLevel(C.Level);
    EXPECT_EQ(F->SliceValue(Variant(V)).AsDateTime().Val, C.Expected.Val);
  }
  F->SetSliceLevel(dtslQuarterEh);
  EXPECT_EQ(F->SliceValue(Variant(At(2024, 12, 31, 23))).AsDateTime().Val, At(2024, 10, 1).Val);
  EXPECT_EQ(F->SliceValue(Variant(At(2024, 3, 31))).AsDateTime().Val, At(2024, 1, 1).Val);
  EXPECT_TRUE(F->SliceValue(Null).IsNull());
}

// The last days of a year may be week 1 of the next: the label carries the
// ISO year, so two different weeks never share a label.
TEST(PivotFieldSlicing, WeeksAreLabelledWithTheirIsoYear)
{
  TPivotFieldsEh Fields(nullptr);
  TPivotFieldEh* F = Fields.Add();
  F->SetSliceLevel(dtslWeekEh);
  F->SetDisplayFormat(S("YYYY/WW"));
  const String Sep(FormatSettings.DateSeparator);
  struct Case {
    TDateTime Day;
    const char* Monday;
    const char* Label;
  };
  const Case Cases[] = {
    {At(2024, 12, 30), "2024-12-30", "2025|01"}, {At(2025, 1, 1), "2024-12-30", "2025|01"},
    {At(2024, 1, 1), "2024-01-01", "2024|01"},   {At(2021, 1, 3), "2020-12-28", "2020|53"},
    {At(2024, 5, 15), "2024-05-13", "2024|20"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Monday);
    const Variant Key = F->SliceValue(Variant(C.Day));
    EXPECT_EQ(FormatDateTime(S("yyyy-mm-dd"), Key.AsDateTime()), S(C.Monday));
    EXPECT_EQ(F->ValueAsDispayText(Key), S(C.Label).replace(QLatin1Char('|'), Sep));
  }
}

// A quarter is labelled as a quarter, not as the month it starts with.
TEST(PivotFields, QuarterLabelDiffersFromMonth)
{
  auto Table = SalesTable({});
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.SetDefaultDateTimeSliceLevels(TDateTimeSliceLevelsEh{dtslQuarterEh, dtslMonthEh});
  DS.PivotFields()->AddAllPivotFields(true);
  TPivotFieldEh* Quarter = DS.PivotFields()->FindFieldByName(S("day.Quarter"));
  TPivotFieldEh* Month = DS.PivotFields()->FindFieldByName(S("day.Month"));
  ASSERT_NE(Quarter, nullptr);
  ASSERT_NE(Month, nullptr);
  const Variant Day(At(2024, 12, 29));
  EXPECT_EQ(Quarter->ValueAsDispayText(Quarter->SliceValue(Day)), S("2024 кв.4"));
  EXPECT_EQ(Quarter->ValueAsDispayText(Quarter->SliceValue(Variant(At(2024, 2, 1)))), S("2024 кв.1"));
  EXPECT_NE(Quarter->ValueAsDispayText(Quarter->SliceValue(Day)),
            Month->ValueAsDispayText(Month->SliceValue(Variant(At(2024, 10, 1)))));
}

TEST(PivotFields, MadeFromTheDataSetWithDateSlices)
{
  auto Table = SalesTable({});
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  std::vector<String> Names;
  for (Integer I = 0; I < DS.PivotFields()->Count(); ++I)
    Names.push_back(DS.PivotFields()->Items(I)->FieldName());
  EXPECT_EQ(Names, (std::vector<String>{S("region"), S("city"), S("day"), S("day.Year"), S("day.Month"),
                                        S("day.Day"), S("amount"), S("price")}));
  TPivotFieldEh* Month = DS.PivotFields()->FindFieldByName(S("DAY.month"));
  ASSERT_NE(Month, nullptr);
  EXPECT_EQ(Month->DisplayName(), S("day.Месяц"));
  EXPECT_EQ(Month->DisplayFormat(), S("YYYY/MM"));
  EXPECT_EQ(Month->SourceFieldName(), S("day"));
  EXPECT_EQ(DS.PivotFields()->FindFieldByName(S("amount"))->SumFunction(), svtSumEh);
  EXPECT_EQ(DS.PivotFields()->FindFieldByName(S("region"))->SumFunction(), svtCountEh);
  TPivotFieldEh* Typed = DS.PivotFields()->Add();
  Typed->TypeDef()->SetDataType(ftBoolean);
  EXPECT_EQ(Typed->SumFunction(), svtSumEh);
  Typed->TypeDef()->SetDataType(ftLargeint);
  EXPECT_EQ(Typed->SumFunction(), svtCountEh);
  TPivotFieldEh* Untyped = DS.PivotFields()->Add();
  EXPECT_THROW(Untyped->GetDataFieldType(), Exception);
}

TEST(PivotValueFields, DataLinesAndDescription)
{
  TValueFieldsCollectionEh V(nullptr);
  EXPECT_EQ(V.DataLines(), 1);
  V.Add()->SetPivotFieldName(S("a"));
  EXPECT_EQ(V.DataLines(), 1);
  V.Add()->SetSumFunction(svtCountEh);
  EXPECT_EQ(V.DataLines(), 1);
  V.Items(1)->SetSumFunction(svtMaxEh);
  EXPECT_EQ(V.DataLines(), 2);
  EXPECT_EQ(V.IndexByPivotFieldName(S("a")), 0);
  EXPECT_EQ(V.IndexByPivotFieldName(S("A")), -1);

  // Writing an item takes the other's name, format and function; the
  // collection is told of the change.
  TValueFieldsCollectionEh Other(nullptr);
  TPivotFieldValueInfoEh* Src = Other.Add();
  Src->SetPivotFieldName(S("b"));
  Src->SetDisplayFormat(S("#,##0.00"));
  Src->SetSumFunction(svtAvgEh);
  Integer Told = 0;
  V.OnChangeNotification = [&](TCollection*, TCollectionItem*, TCollectionNotification) { ++Told; };
  V.SetPivotFieldValueInfo(0, Src);
  EXPECT_EQ(V.GetPivotFieldValueInfo(0)->PivotFieldName(), S("b"));
  EXPECT_EQ(V.GetPivotFieldValueInfo(0)->DisplayFormat(), S("#,##0.00"));
  EXPECT_EQ(V.GetPivotFieldValueInfo(0)->SumFunction(), svtAvgEh);
  EXPECT_GT(Told, 0);
  EXPECT_EQ(V.IndexByPivotFieldName(S("b")), 0);
}

namespace {

// A loaded data source over a few rows, for the filter tests.
struct TFilterFixture {
  TFilterFixture()
  {
    Rows = {{S("O'Brien"), 10, Variant(At(2024, 1, 5)), 1, 1.0}, {S(""), 9, Null, 2, 2.0},
            {Null, Null, Variant(At(2023, 3, 1)), 3, 3.0},      {S("Юг"), 10, Variant(At(2024, 2, 1)), 4, 4.0}};
    Table = SalesTable(Rows);
    DS.SetDataSet(Table.get());
    DS.PivotFields()->AddAllPivotFields(true);
    DS.CreateAndFillSourceTable();
  }
  TPivotFieldEh* Field(const char* Name) { return DS.PivotFields()->FindFieldByName(S(Name)); }
  std::vector<TSaleRow> Rows;
  std::unique_ptr<TMemTableEh> Table;
  TPivotDataSourceEh DS{nullptr};
};

std::vector<bool> Shown(TPivotFieldEh* F)
{
  std::vector<bool> R;
  for (Integer I = 0; I < F->KeyValueStates()->Count(); ++I)
    R.push_back(F->KeyValueStates()->GetItem(I)->Visible());
  return R;
}

} // namespace

// The list shows the keys in their axis order (Null first, numbers as
// numbers), so entry i is key i.
TEST(PivotFieldFilter, ListFollowsTheAxisOrder)
{
  TFilterFixture X;
  auto Items = std::make_unique<TStringList>();
  X.Field("city")->FillFilterValues(Items.get());
  ASSERT_EQ(Items->Count(), 3);
  EXPECT_EQ(Items->Strings(0), S("(Пустые)"));
  EXPECT_EQ(Items->Strings(1), S("9"));
  EXPECT_EQ(Items->Strings(2), S("10"));
  Items->Clear();
  X.Field("day.Month")->FillFilterValues(Items.get());
  ASSERT_EQ(Items->Count(), 4);
  EXPECT_EQ(Items->Strings(1), FormatDateTime(S("YYYY/MM"), At(2023, 3, 1)));
}

TEST(PivotFieldFilter, DataSourceFilterText)
{
  TFilterFixture X;
  TPivotFieldEh* Region = X.Field("region");
  // Keys: Null, "", "Юг", "O'Brien" (Cyrillic before Latin).
  ASSERT_EQ(Region->KeyValueStates()->Count(), 4);
  EXPECT_EQ(Region->GetFilterExpressionAsStr(), String());
  Region->KeyValueStates()->GetItem(2)->SetVisible(false);
  Region->KeyValueStates()->GetItem(0)->SetVisible(false);
  EXPECT_EQ(Region->GetFilterExpressionAsStr(), S("[region] = 'O''Brien' OR [region] = Null "));
  Region->KeyValueStates()->GetItem(1)->SetVisible(false);
  Region->KeyValueStates()->GetItem(2)->SetVisible(true);
  EXPECT_EQ(Region->GetFilterExpressionAsStr(), S("[region]in ('Юг','O''Brien')"));
}

// Checks become the column-filter text; parsing that text back shows the
// same keys.
TEST(PivotFieldFilter, ColumnFilterTextWrittenAndReadBack)
{
  TFilterFixture X;
  struct Case {
    const char* Field;
    std::vector<bool> Checks;
  };
  const Case Cases[] = {
    {"city", {true, false, true}},         // Null and 10
    {"city", {false, true, false}},        // 9 only
    {"region", {false, false, true, true}},  // texts with a quote
    {"day.Year", {false, true, false}},    // a date
    {"day.Year", {true, false, false}},    // Null only
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Field);
    TPivotFieldEh* F = X.Field(C.Field);
    ASSERT_EQ(F->KeyValueStates()->Count(), Integer(C.Checks.size()));
    F->UpdateFilterFromValuesCheckingState(nullptr, C.Checks);
    EXPECT_EQ(Shown(F), C.Checks);
    const String Text = F->ExpressionStr();
    SCOPED_TRACE(Text.toStdString());
    F->UpdateFilterFromValuesCheckingState(nullptr, std::vector<bool>(C.Checks.size(), true));
    F->SetExpressionStr(Text);
    F->UpdateKeyValueStatesFromExpression();
    EXPECT_EQ(Shown(F), C.Checks);
    std::vector<bool> Back;
    F->UpdateValuesCheckingStateFromFilter(nullptr, Back);
    EXPECT_EQ(Back, C.Checks);
  }
  // No check at all shows everything.
  X.Field("city")->UpdateFilterFromValuesCheckingState(nullptr, {false, false, false});
  EXPECT_FALSE(X.Field("city")->KeyValueStates()->HaveHiddenKeys());
}

// A field without a source column is filled by its event, which reads the
// dataset's current row.
TEST(PivotFields, FetchEventFillsAFieldOfItsOwn)
{
  TFilterFixture X;
  TPivotFieldEh* Double = X.DS.PivotFields()->Add();
  Double->SetFieldName(S("twice"));
  Double->TypeDef()->SetDataType(ftInteger);
  Double->OnFetchValue = [&](TPivotDataSourceEh* DS, TPivotFieldEh*, Variant& Value, bool& Processed) {
    Value = DS->DataSet()->FieldByName(S("amount"))->AsInteger() * 2;
    Processed = true;
  };
  X.DS.CreateAndFillSourceTable();
  std::vector<Integer> Twice;
  for (TMemoryRecordEh* Rec : X.DS.SourceTable()->MemTableData()->RecordsList()->Recs())
    Twice.push_back(Rec->Value(X.DS.PivotFields()->IndexOf(Double)).AsInteger());
  EXPECT_EQ(Twice, (std::vector<Integer>{2, 4, 6, 8}));
  EXPECT_EQ(Double->KeyValueStates()->Count(), 4);
}

// Adding and deleting fields and value definitions outside an update tells
// the data source each time, while the items are whole.
TEST(PivotFields, DefinitionsChangeOutsideAnUpdate)
{
  auto Table = SalesTable(RandomSales(10, 1));
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  DS.RowFields()->Add(S("region"));
  TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
  V->SetPivotFieldName(S("amount"));
  EXPECT_EQ(V->PivotField(), DS.PivotFields()->FindFieldByName(S("amount")));
  EXPECT_EQ(DS.RowFields()->Objects(0), DS.PivotFields()->FindFieldByName(S("region")));
  DS.ValueFieldDefs()->Delete(0);
  EXPECT_EQ(DS.ValueFieldDefs()->Count(), 0);
  TPivotFieldEh* Extra = DS.PivotFields()->Add();
  Extra->SetFieldName(S("extra"));
  DS.PivotFields()->Delete(DS.PivotFields()->IndexOf(Extra));
  DS.LoadAndBuildPivotData();
  EXPECT_EQ(DS.ActualRowFlds()->Objects(0), DS.PivotFields()->FindFieldByName(S("region")));
  DS.PivotFields()->Delete(DS.PivotFields()->IndexOf(DS.PivotFields()->FindFieldByName(S("region"))));
  EXPECT_EQ(DS.RowFields()->Objects(0), nullptr);
  EXPECT_EQ(DS.ActualRowFlds()->Count(), 0);   // the build's tables went with the field
  EXPECT_TRUE(DS.DataIsEmpty());
  EXPECT_THROW(DS.LoadAndBuildPivotData(), Exception);   // the row field is gone: the build says so
}
