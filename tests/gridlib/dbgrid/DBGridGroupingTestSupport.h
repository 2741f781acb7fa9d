// DBGridGroupingTestSupport.h: sales rows of the test server loaded into a
// memory table under a shown grid, grouped by its columns, and a plain
// grouping of the same rows to check the group tree against.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace dbgrid_grouping_test {

using namespace dbgrid_test;

// 120 sales: four regions and a few without one, three years, quantities
// with some Nulls, paid flags with some Nulls.
inline void MakeSalesTable()
{
  ExecAll({
    "drop table if exists grp_sale",
    "create table grp_sale (id int4 primary key, s_region varchar(20), n_year int4 not null,"
    " n_qty numeric(12,2), b_paid boolean)",
    "insert into grp_sale select g,"
    " case when g % 17 = 0 then null else (array['Север','Юг','Запад','Восток'])[1 + g % 4] end,"
    " 2023 + g % 3,"
    " case when g % 11 = 0 then null else (g * 7 % 50) + 0.25 end,"
    " case when g % 13 = 0 then null else g % 3 = 0 end"
    " from generate_series(1, 120) g",
  });
}

class GroupingTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    MakeSalesTable();
  }
  void TearDown() override
  {
    if (Source)
      Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
    Table.reset();
    Source.reset();
    DBGridFormTest::TearDown();
  }
  void LoadTable(const char* Sql = "select id, s_region, n_year, n_qty, b_paid from grp_sale order by id")
  {
    Db = OpenTestConnection();
    TADOQuery Q(nullptr);
    Q.SetConnection(Db.get());
    Q.SQL()->SetText(S(Sql));
    Q.Open();
    Table = std::make_unique<TMemTableEh>(nullptr);
    if (TypedFields) {
      // The driver hands Booleans over as text: the table keeps its own
      // field kinds and the loading converts.
      Table->FieldDefs()->Add(S("id"), ftInteger);
      Table->FieldDefs()->Add(S("s_region"), ftWideString, 20);
      Table->FieldDefs()->Add(S("n_year"), ftInteger);
      Table->FieldDefs()->Add(S("n_qty"), ftFloat);
      Table->FieldDefs()->Add(S("b_paid"), ftBoolean);
      Table->CreateDataSet();
      Table->LoadFromDataSet(&Q, 0, lmAppend, false);
    } else {
      Table->LoadFromDataSet(&Q, 0, lmCopy, false);
    }
    Table->First();
  }
  bool TypedFields = false;
  // A shown grid of the sales columns over the table.
  void ShowGrid(Integer Width = 560, Integer Height = 400)
  {
    ShowGridOf({"s_region", "n_year", "n_qty", "b_paid", "id"}, {"Регион", "Год", "Количество", "Оплачено", "Код"},
               Width, Height);
  }
  // The same with columns of other fields; a column without a title shows
  // its field's name.
  void ShowGridOf(const std::vector<const char*>& Fields, const std::vector<const char*>& Titles = {},
                  Integer Width = 560, Integer Height = 400)
  {
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, Width + 20, Height + 20);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, Width, Height);
    for (std::size_t I = 0; I < Fields.size(); ++I) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(Fields[I]));
      C->Title()->SetCaption(S(I < Titles.size() ? Titles[I] : Fields[I]));
      C->SetWidth(100);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source.get());
    Form->Show();
    Application->ProcessMessages();
  }
  TColumnEh* ColumnOf(const char* Field)
  {
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Columns(I)->FieldName() == S(Field))
        return Grid->Columns()->Columns(I);
    return nullptr;
  }
  TDBGridEhDataGroupLevelEh* GroupBy(const char* Field)
  {
    auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
    Level->SetColumn(ColumnOf(Field));
    return Level;
  }
  TGridGroupDataTreeEh* Tree() { return Grid->DataGrouping()->GroupDataTree(); }
  // The first footer of the grouping, one item per column.
  TGridDataGroupFooterEh* AddFooter()
  {
    TGridDataGroupFooterEh* F = Grid->DataGrouping()->Footers()->Add();
    F->SetVisible(true);
    return F;
  }
  TGridDataGroupFooterColumnItemEh* ItemOf(TGridDataGroupFooterEh* F, const char* Field)
  {
    return F->ColumnItem(ColumnOf(Field)->Index());
  }
  Integer Top() { return Grid->TopDataOffset(); }
  Integer CurrentId() { return Table->FieldByName(S("id"))->AsInteger(); }
  // The data row of the first node of kind Type whose text starts with Text.
  Integer RowOfGroup(const QString& Key, Integer Level = 1)
  {
    for (Integer I = 0; I < Tree()->FlatVisibleCount(); ++I) {
      TGroupDataTreeNodeEh* N = Tree()->FlatVisibleItem(I);
      if (N->NodeType() == dntDataGroupEh && N->Level() == Level && VarToStr(N->KeyValue()) == Key)
        return I;
    }
    return -1;
  }
  void Press(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    gui_test::Key(Grid, QtKey, Mods);
    Application->ProcessMessages();
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
};

// The records in tree order, each with its groups' keys: "Юг|2024|17".
inline std::vector<std::string> TreeRecords(TGridGroupDataTreeEh* Tree)
{
  std::vector<std::string> Out;
  std::function<void(TGroupDataTreeNodeEh*, const std::string&)> Walk = [&](TGroupDataTreeNodeEh* N,
                                                                          const std::string& Prefix) {
    for (Integer I = 0; I < N->Count(); ++I) {
      TGroupDataTreeNodeEh* C = N->GetDataItem(I);
      if (C->NodeType() == dntDataSetRecordEh)
        Out.push_back(Prefix + std::to_string(C->DataSetRecordViewNo()));
      else
        Walk(C, Prefix + (C->KeyValue().IsNull() ? std::string("<null>") : VarToStr(C->KeyValue()).toStdString()) +
                  "|");
    }
  };
  Walk(Tree->Root(), "");
  return Out;
}

// The same from the view rows, grouped plainly: sorted by the key of each
// level in its order, then by view row.
inline std::vector<std::string> ReferenceRecords(TMemTableEh* Table, const std::vector<const char*>& Fields,
                                                 const std::vector<TSortOrderEh>& Orders)
{
  const Integer Rows = Table->InstantReadRowCount();
  std::vector<std::vector<Variant>> Keys(static_cast<std::size_t>(Rows));
  for (Integer R = 0; R < Rows; ++R) {
    Table->InstantReadEnter(R);
    for (const char* F : Fields)
      Keys[std::size_t(R)].push_back(Table->FieldByName(S(F))->AsVariant());
    Table->InstantReadLeave();
  }
  std::vector<Integer> Order(static_cast<std::size_t>(Rows));
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
    for (std::size_t L = 0; L < Fields.size(); ++L) {
      const TVariantRelationship Rel = CompareVarValuesEh(Keys[std::size_t(A)][L], Keys[std::size_t(B)][L]);
      if (Rel == vrEqual || Rel == vrNotEqual)
        continue;
      return (Rel == vrLessThan) == (Orders[L] == soAscEh);
    }
    return false;
  });
  std::vector<std::string> Out;
  for (Integer R : Order) {
    std::string Line;
    for (const Variant& K : Keys[std::size_t(R)])
      Line += (K.IsNull() ? std::string("<null>") : VarToStr(K).toStdString()) + "|";
    Out.push_back(Line + std::to_string(R));
  }
  return Out;
}

// Every parent's groups stand in strict key order: no key twice.
inline void ExpectGroupsStrictlyOrdered(TGroupDataTreeNodeEh* Parent)
{
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TGroupDataTreeNodeEh* C = Parent->GetDataItem(I);
    if (C->NodeType() != dntDataGroupEh)
      continue;
    if (I > 0) {
      TGroupDataTreeNodeEh* P = Parent->GetDataItem(I - 1);
      const TSortOrderEh Order = C->DataGroupLevel()->SortOrder();
      const TVariantRelationship Rel = CompareVarValuesEh(P->KeyValue(), C->KeyValue());
      EXPECT_EQ(Rel, Order == soAscEh ? vrLessThan : vrGreaterThan)
        << VarToStr(P->KeyValue()).toStdString() << " before " << VarToStr(C->KeyValue()).toStdString();
    }
    ExpectGroupsStrictlyOrdered(C);
  }
}

} // namespace dbgrid_grouping_test
