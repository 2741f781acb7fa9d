// DBGridEhGroupingTest.cpp: sales of the test server in a memory table,
// grouped by one and by two columns: the group tree against a plain
// grouping after random inserts, edits, deletes and re-sorts, group footers
// with every aggregate, and the grid's rows over the tree.
#include "tests/gridlib/dbgrid/DBGridGroupingTestSupport.h"

#include <map>
#include <random>

using namespace dbgrid_grouping_test;

namespace {

// The footer's value of a group for a column, as a double (Null: NaN).
double FooterNumber(TGroupDataTreeNodeEh* Group, TColumnEh* Column)
{
  const Variant V = Group->GetFooterItem(0)->GetFooterValues(Column->Index());
  return V.IsNull() || V.IsEmpty() ? std::nan("") : V.AsDouble();
}

class DBGridEhGroupingTest : public GroupingTest {
protected:
  // The tree holds the view's records as the plain grouping does, each
  // parent's groups in strict order, and every first-level group's sum of
  // quantities is the sum of its records'.
  void CheckAgainstReference(const std::vector<const char*>& Fields, const std::string& Step)
  {
    SCOPED_TRACE(Step);
    std::vector<TSortOrderEh> Orders;
    for (Integer I = 0; I < Grid->DataGrouping()->ActiveGroupLevelsCount(); ++I)
      Orders.push_back(Grid->DataGrouping()->ActiveGroupLevels(I)->SortOrder());
    const std::vector<std::string> Got = TreeRecords(Tree());
    const std::vector<std::string> Want = ReferenceRecords(Table.get(), Fields, Orders);
    std::size_t At = 0;
    while (At < Got.size() && At < Want.size() && Got[At] == Want[At])
      ++At;
    ASSERT_TRUE(At == Got.size() && At == Want.size())
      << Got.size() << " records in the tree, " << Want.size() << " in the view; first difference at " << At
      << ": " << (At < Got.size() ? Got[At] : "-") << " against " << (At < Want.size() ? Want[At] : "-")
      << [&] { std::string T; for (std::size_t I = At; I < At + 12 && I < Got.size(); ++I) T += "\n  " + Got[I] + "  /  " + Want[I]; return T; }();
    ExpectGroupsStrictlyOrdered(Tree()->Root());
    TColumnEh* Qty = ColumnOf("n_qty");
    for (Integer G = 0; G < Tree()->Root()->Count(); ++G) {
      TGroupDataTreeNodeEh* Group = Tree()->Root()->GetDataItem(G);
      double Sum = 0;
      bool Any = false;
      std::function<void(TGroupDataTreeNodeEh*)> Add = [&](TGroupDataTreeNodeEh* N) {
        for (Integer I = 0; I < N->Count(); ++I) {
          TGroupDataTreeNodeEh* C = N->GetDataItem(I);
          if (C->NodeType() != dntDataSetRecordEh) {
            Add(C);
            continue;
          }
          Table->InstantReadEnter(C->DataSetRecordViewNo());
          const Variant V = Table->FieldByName(S("n_qty"))->AsVariant();
          Table->InstantReadLeave();
          if (!V.IsNull()) {
            Sum += V.AsDouble();
            Any = true;
          }
        }
      };
      Add(Group);
      const double Footer = FooterNumber(Group, Qty);
      if (Any)
        EXPECT_NEAR(Footer, Sum, 1e-6) << "group " << VarToStr(Group->KeyValue()).toStdString();
      else
        EXPECT_TRUE(std::isnan(Footer));
    }
  }
};

// One level, then two: random inserts, edits, deletes, table re-sorts and
// flipped level orders keep the tree equal to a plain grouping.
TEST_F(DBGridEhGroupingTest, TreeFollowsRandomChangesLikeAPlainGrouping)
{
  LoadTable();
  ShowGrid();
  TGridDataGroupFooterEh* Footer = AddFooter();
  ItemOf(Footer, "n_qty")->SetValueType(gfvSumEh);
  TDBGridEhDataGroupLevelEh* Region = GroupBy("s_region");
  Grid->DataGrouping()->SetActive(true);
  ASSERT_TRUE(Grid->IsGroupingWorks());
  CheckAgainstReference({"s_region"}, "one level");
  // Five regions, the Null one first.
  ASSERT_EQ(Tree()->Root()->Count(), 5);
  EXPECT_TRUE(Tree()->Root()->GetDataItem(0)->KeyValue().IsNull());

  TDBGridEhDataGroupLevelEh* Year = GroupBy("n_year");
  CheckAgainstReference({"s_region", "n_year"}, "two levels");

  std::mt19937 Rnd(36);
  const char* Regions[] = {"Север", "Юг", "Запад", "Восток", "Центр"};
  Integer NextId = 1000;
  for (Integer Step = 0; Step < 80; ++Step) {
    const Integer Op = Integer(Rnd() % 6);
    std::string What;
    const Integer Count = Table->RecordCount();
    if (Op == 0 || Count < 5) {
      What = "insert";
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(NextId++);
      if (Rnd() % 5 == 0)
        Table->FieldByName(S("s_region"))->Clear();
      else
        Table->FieldByName(S("s_region"))->SetAsString(S(Regions[Rnd() % 5]));
      Table->FieldByName(S("n_year"))->SetAsInteger(2022 + Integer(Rnd() % 4));
      Table->FieldByName(S("n_qty"))->SetAsFloat(double(Rnd() % 100) / 4);
      Table->Post();
    } else if (Op == 1 || Op == 2) {
      What = "edit";
      Table->SetRecNo(1 + Integer(Rnd() % Count));
      Table->Edit();
      if (Rnd() % 2)
        Table->FieldByName(S("s_region"))->SetAsString(S(Regions[Rnd() % 5]));
      else
        Table->FieldByName(S("n_year"))->SetAsInteger(2022 + Integer(Rnd() % 4));
      Table->FieldByName(S("n_qty"))->SetAsFloat(double(Rnd() % 100) / 4);
      Table->Post();
    } else if (Op == 3) {
      What = "delete";
      Table->SetRecNo(1 + Integer(Rnd() % Count));
      Table->Delete();
    } else if (Op == 4) {
      const char* Sorts[] = {"n_qty DESC", "id", "n_year, id DESC", ""};
      What = std::string("sort ") + Sorts[Rnd() % 4];
      Table->SetSortOrder(S(What.c_str() + 5));
    } else {
      What = "flip level order";
      TDBGridEhDataGroupLevelEh* L = Rnd() % 2 ? Region : Year;
      L->SetSortOrder(L->SortOrder() == soAscEh ? soDescEh : soAscEh);
    }
    Application->ProcessMessages();
    CheckAgainstReference({"s_region", "n_year"}, "step " + std::to_string(Step) + ": " + What);
    if (HasFatalFailure())
      return;
  }
  // The grid's rows are the flat list: one grid row per visible node.
  EXPECT_EQ(Grid->RowCount() - Top(), std::max(Tree()->FlatVisibleCount(), 1));
}

// Removing the second of three levels keeps the first level's groups, with
// their expanded state, and refills them; a level without a column is not
// active.
TEST_F(DBGridEhGroupingTest, RemovingAMiddleLevelKeepsTheOuterGroupsAndTheirState)
{
  LoadTable();
  ShowGrid();
  GroupBy("s_region");
  TDBGridEhDataGroupLevelEh* Year = GroupBy("n_year");
  GroupBy("b_paid");
  Grid->DataGrouping()->SetActive(true);
  ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 3);
  TGroupDataTreeNodeEh* South = nullptr;
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I)
    if (VarToStr(Tree()->Root()->GetDataItem(I)->KeyValue()) == S("Юг"))
      South = Tree()->Root()->GetDataItem(I);
  ASSERT_TRUE(South);
  South->SetExpanded(true);
  Year->SetColumn(nullptr);
  EXPECT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 2);
  bool Kept = false;
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I)
    Kept = Kept || Tree()->Root()->GetDataItem(I) == South;
  EXPECT_TRUE(Kept) << "the first level's group object survives";
  EXPECT_TRUE(South->Expanded());
  EXPECT_EQ(TreeRecords(Tree()), ReferenceRecords(Table.get(), {"s_region", "b_paid"}, {soAscEh, soAscEh}));
}

// Keys of every kind a column holds, with Nulls, texts in one and in two
// bytes a character, a negative zero and Booleans: the tree groups them as
// the plain grouping does, over and over, and each record's key array is
// its own values.
TEST_F(DBGridEhGroupingTest, EveryKindOfKeyGroupsLikeAPlainGrouping)
{
  Table = std::make_unique<TMemTableEh>(nullptr);
  const std::vector<std::pair<const char*, TFieldType>> Defs = {
    {"id", ftInteger},  {"t_latin", ftWideString}, {"t_cyr", ftWideString}, {"n_int", ftInteger},
    {"n_float", ftFloat}, {"d_date", ftDateTime},   {"b_bool", ftBoolean}};
  for (const auto& [Name, Type] : Defs)
    Table->FieldDefs()->Add(S(Name), Type, Type == ftWideString ? 10 : 0);
  Table->CreateDataSet();
  const char* Latin[] = {"b", "a", "B", "ab"};
  const char* Cyr[] = {"Юг", "Север", "юг"};
  const double Floats[] = {0.0, -0.0, 1.5, -2.25};
  for (int G = 0; G < 60; ++G) {
    Table->Append();
    auto Put = [&](const char* F, bool IsNull, const Variant& V) {
      if (!IsNull)
        Table->FieldByName(S(F))->SetValue(V);
    };
    Put("id", false, Variant(G));
    Put("t_latin", G % 7 == 0, Variant(S(Latin[G % 4])));
    Put("t_cyr", G % 5 == 0, Variant(S(Cyr[G % 3])));
    Put("n_int", G % 6 == 0, Variant(G % 4 - 1));
    Put("n_float", G % 9 == 0, Variant(Floats[G % 4]));
    Put("d_date", G % 8 == 0, Variant(TDateTime{45000.0 + G % 3}));
    Put("b_bool", G % 10 == 0, Variant(G % 2 == 0));
    Table->Post();
  }
  Table->First();
  ShowGridOf({"id", "t_latin", "t_cyr", "n_int", "n_float", "d_date", "b_bool"});

  struct TCase {
    const char* First;
    const char* Second;
    TSortOrderEh SecondOrder;
  };
  const TCase Cases[] = {
    {"t_latin", "n_int", soAscEh},  {"t_cyr", "n_float", soDescEh}, {"d_date", "t_latin", soAscEh},
    {"n_float", "b_bool", soAscEh}, {"b_bool", "t_cyr", soDescEh},  {"n_int", "d_date", soDescEh},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.First) + ", " + C.Second);
    Grid->DataGrouping()->SetActive(false);
    Grid->DataGrouping()->GroupLevels()->Clear();
    GroupBy(C.First);
    GroupBy(C.Second)->SetSortOrder(C.SecondOrder);
    Grid->DataGrouping()->SetActive(true);
    const std::vector<std::string> Want = ReferenceRecords(Table.get(), {C.First, C.Second}, {soAscEh, C.SecondOrder});
    EXPECT_EQ(TreeRecords(Tree()), Want);
    ExpectGroupsStrictlyOrdered(Tree()->Root());
    // A whole-view change keeps the groups and places the records again.
    Grid->MTViewEvent(-1, mtViewDataChangedEh, -1);
    EXPECT_EQ(TreeRecords(Tree()), Want);
    std::function<void(TGroupDataTreeNodeEh*)> CheckKeys = [&](TGroupDataTreeNodeEh* N) {
      for (Integer I = 0; I < N->Count(); ++I) {
        TGroupDataTreeNodeEh* R = N->GetDataItem(I);
        if (R->NodeType() != dntDataSetRecordEh) {
          CheckKeys(R);
          continue;
        }
        const Variant Key = Grid->DataGrouping()->GetKeyValueForViewRecNo(R->DataSetRecordViewNo());
        EXPECT_EQ(CompareVarValuesEh(R->FullKey(), Key), vrEqual) << "row " << R->DataSetRecordViewNo();
      }
    };
    CheckKeys(Tree()->Root());
  }

  // A key from the level's handler groups by what the handler gives.
  Grid->DataGrouping()->SetActive(false);
  Grid->DataGrouping()->GroupLevels()->Clear();
  GroupBy("n_int")->OnGetKeyValue = [](TCustomDBGridEh*, TDBGridEhDataGroupLevelEh*, Variant& Key) {
    if (!Key.IsNull())
      Key = Variant(Key.AsInteger() % 2 == 0 ? S("чёт") : S("нечет"));
  };
  Grid->DataGrouping()->SetActive(true);
  std::vector<std::string> Groups;
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I) {
    TGroupDataTreeNodeEh* G = Tree()->Root()->GetDataItem(I);
    Groups.push_back(G->KeyValue().IsNull() ? "<null>" : VarToStr(G->KeyValue()).toStdString());
    for (Integer J = 0; J < G->Count(); ++J) {
      Table->InstantReadEnter(G->GetDataItem(J)->DataSetRecordViewNo());
      const Variant N = Table->FieldByName(S("n_int"))->AsVariant();
      Table->InstantReadLeave();
      EXPECT_EQ(N.IsNull() ? std::string("<null>") : std::string(N.AsInteger() % 2 == 0 ? "чёт" : "нечет"),
                Groups.back());
    }
  }
  EXPECT_EQ(Groups, (std::vector<std::string>{"<null>", "нечет", "чёт"}));
}

// Footers over groups: sum, count, average, minimum, maximum, a fixed text
// and a value from the form's handler; Nulls never count; a Boolean sum
// counts its true values.
TEST_F(DBGridEhGroupingTest, FooterAggregatesOfEveryKind)
{
  ExecAll({"delete from grp_sale",
           "insert into grp_sale values (1, 'Север', 2024, 1, true), (2, 'Север', 2024, 2, true),"
           " (3, 'Север', 2025, null, false), (4, 'Юг', 2024, 1, null), (5, 'Юг', 2024, 2, true),"
           " (6, 'Юг', 2025, 4, false), (7, 'Запад', 2024, null, null)"});
  TypedFields = true;
  LoadTable();
  ASSERT_EQ(Table->FieldByName(S("b_paid"))->DataType(), ftBoolean);
  ShowGrid();
  TGridDataGroupFooterEh* F = AddFooter();
  GroupBy("s_region");
  Grid->OnDataGroupFooterAggregateValue = [](TCustomDBGridEh*, TColumnEh* Column, TGridDataGroupFooterEh*,
                                             TGridDataGroupFooterColumnItemEh*, Variant& AValue,
                                             TGroupDataTreeNodeEh*, bool& Processed) {
    // The custom item of the id column multiplies the ids.
    if (Column->FieldName() != S("id"))
      return;
    const Integer Id = Column->Field()->AsInteger();
    AValue = AValue.IsEmpty() ? Variant(Id) : Variant(AValue.AsInteger() * Id);
    Processed = true;
  };
  struct Case {
    const char* Field;
    TGroupFooterValueTypeEh Type;
    const char* North;
    const char* South;
    const char* West;
  };
  const Case Cases[] = {
    {"n_qty", gfvSumEh, "3", "7", ""},
    {"n_qty", gfvCountEh, "2", "3", "0"},
    // A mean of floats looks as the float cells do: a small one is no 0.
    {"n_qty", gfvAvgEh, "1,5", "2,33333333333333", ""},
    {"n_qty", gfvMinEh, "1", "1", ""},
    {"n_qty", gfvMaxEh, "2", "4", ""},
    {"b_paid", gfvSumEh, "2", "1", ""},
    {"n_year", gfvStaticTextEh, "Итого", "Итого", "Итого"},
    {"id", gfvCustomEh, "6", "120", "7"},
    {"s_region", gfvNonEh, "", "", ""},
  };
  Grid->DataGrouping()->SetActive(true);
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + std::to_string(C.Type));
    ItemOf(F, "n_qty")->SetValueType(gfvNonEh);
    TGridDataGroupFooterColumnItemEh* Item = ItemOf(F, C.Field);
    for (const char* Other : {"n_qty", "b_paid", "n_year", "id"})
      ItemOf(F, Other)->SetValueType(gfvNonEh);
    Item->SetText(S("Итого"));
    Item->SetValueType(C.Type);
    std::map<QString, std::string> Shown;
    for (Integer I = 0; I < Tree()->Root()->Count(); ++I) {
      TGroupDataTreeNodeEh* G = Tree()->Root()->GetDataItem(I);
      Shown[VarToStr(G->KeyValue())] = Item->ConvertToDisplayText(Item->AggrValue(G->GetFooterItem(0))).toStdString();
    }
    EXPECT_EQ(Shown[S("Север")], C.North);
    EXPECT_EQ(Shown[S("Юг")], C.South);
    EXPECT_EQ(Shown[S("Запад")], C.West);
  }
  // With the function's name: the prefix stands before the value, not
  // before a fixed text or a handler's own text.
  TGridDataGroupFooterColumnItemEh* Qty = ItemOf(F, "n_qty");
  Qty->SetValueType(gfvCountEh);
  Qty->SetShowFunctionName(true);
  TGroupDataTreeNodeEh* North = nullptr;
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I)
    if (VarToStr(Tree()->Root()->GetDataItem(I)->KeyValue()) == S("Север"))
      North = Tree()->Root()->GetDataItem(I);
  ASSERT_TRUE(North);
  EXPECT_EQ(Qty->ConvertToDisplayText(Qty->AggrValue(North->GetFooterItem(0))), S("Cnt = 2"));
  Grid->OnDataGroupFooterToDisplayText = [](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                            TGridDataGroupFooterColumnItemEh*, Variant& AValue, String& Text,
                                            bool& Processed) {
    Text = QStringLiteral("%1 шт.").arg(AValue.AsInteger());
    Processed = true;
  };
  EXPECT_EQ(Qty->ConvertToDisplayText(Qty->AggrValue(North->GetFooterItem(0))), S("2 шт."));
  // The grand totals live in the root's footer.
  Grid->OnDataGroupFooterToDisplayText = nullptr;
  EXPECT_EQ(Qty->ConvertToDisplayText(Qty->AggrValue(Tree()->Root()->GetFooterItem(0))), S("Cnt = 5"));
}

// Footer rows: hidden until Visible, listed once per group after its rows,
// one fewer with the footer in the group row; new columns get items.
TEST_F(DBGridEhGroupingTest, FooterRowsFollowVisibilityAndColumns)
{
  LoadTable();
  ShowGrid();
  TGridDataGroupFooterEh* F = Grid->DataGrouping()->Footers()->Add();
  TDBGridEhDataGroupLevelEh* Region = GroupBy("s_region");
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  const auto Footers = [&] {
    Integer N = 0;
    for (Integer I = 0; I < Tree()->FlatVisibleCount(); ++I)
      N += Tree()->FlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh ? 1 : 0;
    return N;
  };
  EXPECT_EQ(Footers(), 0) << "a new footer is not shown";
  EXPECT_EQ(Tree()->FlatVisibleCount(), 5 + 120);
  F->SetVisible(true);
  EXPECT_EQ(Footers(), 5);
  TGroupDataTreeNodeEh* Last = Tree()->FlatVisibleItem(Tree()->FlatVisibleCount() - 1);
  EXPECT_EQ(Last->NodeType(), dntDataGroupFooterEh) << "a group's footer follows its records";
  Region->SetFooterInGroupRow(true);
  EXPECT_EQ(Footers(), 0);
  Region->SetFooterInGroupRow(false);
  EXPECT_EQ(F->ColumnItems()->Count(), 5);
  TColumnEh* Added = Grid->Columns()->Add();
  Added->SetFieldName(S("n_qty"));
  Added->SetIndex(1);
  Grid->DataGrouping()->ColumnsLoaded({});
  Grid->DataGrouping()->ColumnsChanged(Grid->DataGrouping()->GridColumns());
  ASSERT_EQ(F->ColumnItems()->Count(), 6);
  EXPECT_EQ(F->ColumnItem(1)->Column(), Added) << "the new column's item stands at its position";
  delete Added;
  Grid->DataGrouping()->ColumnsChanged(Grid->DataGrouping()->GridColumns());
  EXPECT_EQ(F->ColumnItems()->Count(), 5);
  EXPECT_EQ(Footers(), 5);
}

} // namespace

// A column's footer handlers come before the grid's: what the column takes
// the grid's handler never sees; what it leaves goes on to the grid.
TEST_F(DBGridEhGroupingTest, ColumnFooterHandlersComeBeforeTheGrids)
{
  LoadTable();
  ShowGrid();
  GroupBy("s_region");
  TGridDataGroupFooterEh* F = AddFooter();
  ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
  ItemOf(F, "n_year")->SetValueType(gfvCountEh);
  TColumnEh* Qty = ColumnOf("n_qty");
  std::map<std::string, int> GridAsked;
  Grid->OnDataGroupFooterAggregateValue = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                              TGridDataGroupFooterColumnItemEh*, Variant&, TGroupDataTreeNodeEh*,
                                              bool&) { ++GridAsked["aggregate " + C->FieldName().toStdString()]; };
  Grid->OnDataGroupFooterFinalizeValue = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                             TGridDataGroupFooterColumnItemEh*, Variant&, bool&) {
    ++GridAsked["finalize " + C->FieldName().toStdString()];
  };
  Grid->OnDataGroupFooterToDisplayText = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                             TGridDataGroupFooterColumnItemEh*, Variant&, String& Text,
                                             bool& Processed) {
    ++GridAsked["text " + C->FieldName().toStdString()];
    Text = S("сетка");
    Processed = true;
  };
  // The quantity column counts its records itself and shows its own text.
  Qty->OnDataGroupFooterAggregateValue = [&](TCustomDBGridEh* G, TColumnEh* C, TGridDataGroupFooterEh*,
                                             TGridDataGroupFooterColumnItemEh*, Variant& V, TGroupDataTreeNodeEh*,
                                             bool& Processed) {
    EXPECT_EQ(G, Grid);
    EXPECT_EQ(C, Qty);
    V = Variant((V.IsEmpty() ? 0 : V.AsInteger()) + 1);
    Processed = true;
  };
  Qty->OnDataGroupFooterFinalizeValue = [&](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                            TGridDataGroupFooterColumnItemEh*, Variant& V, bool& Processed) {
    V = Variant(V.AsInteger() * 10);
    Processed = true;
  };
  Qty->OnDataGroupFooterToDisplayText = [&](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                            TGridDataGroupFooterColumnItemEh*, Variant& V, String& Text,
                                            bool& Processed) {
    Text = S("кол. ") + V.AsString();
    Processed = true;
  };
  Grid->DataGrouping()->SetActive(true);

  Integer Records = 0;
  for (Integer G = 0; G < Tree()->Root()->Count(); ++G) {
    TGroupDataTreeNodeEh* Group = Tree()->Root()->GetDataItem(G);
    TGroupDataTreeNodeEh* Footer = Group->GetFooterItem(0);
    EXPECT_EQ(Footer->GetFooterValues(Qty->Index()).AsInteger(), Group->Count() * 10);
    EXPECT_EQ(ItemOf(F, "n_qty")->ConvertToDisplayText(Footer->GetFooterValues(Qty->Index())),
              S("кол. ") + QString::number(Group->Count() * 10));
    EXPECT_EQ(ItemOf(F, "n_year")->ConvertToDisplayText(Footer->GetFooterValues(ColumnOf("n_year")->Index())),
              S("сетка"));
    Records += Group->Count();
  }
  EXPECT_EQ(Records, 120);
  EXPECT_EQ(GridAsked.count("aggregate n_qty") + GridAsked.count("finalize n_qty") + GridAsked.count("text n_qty"),
            0u);
  // Every record feeds its group's footer and the grand total's.
  EXPECT_EQ(GridAsked["aggregate n_year"], 2 * 120);
  EXPECT_GT(GridAsked["finalize n_year"], 0);
}

// A record row's height is the application's where grouping works; a
// height below one pixel is kept at one.
TEST_F(DBGridEhGroupingTest, RecordRowsTakeTheApplicationsHeight)
{
  LoadTable();
  ShowGrid();
  GroupBy("s_region");
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->OnGetRowHeight = [&](TObject* Sender, Integer& Height) {
    EXPECT_EQ(Sender, Grid);
    const Integer Id = Table->FieldByName(S("id"))->AsInteger();
    Height = Id % 10 == 0 ? -5 : Id % 2 == 0 ? 40 : Height;
  };
  Grid->DataGrouping()->SetActive(true);
  const Integer Line = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
  Integer Checked = 0;
  for (Integer I = 0; I < Tree()->FlatVisibleCount(); ++I) {
    TGroupDataTreeNodeEh* N = Tree()->FlatVisibleItem(I);
    if (N->NodeType() != dntDataSetRecordEh)
      continue;
    Table->InstantReadEnter(N->DataSetRecordViewNo());
    const Integer Id = Table->FieldByName(S("id"))->AsInteger();
    Table->InstantReadLeave();
    const Integer Want = Id % 10 == 0 ? 1 : Id % 2 == 0 ? 40 : Grid->GetDefaultRowHeight() - Line;
    EXPECT_EQ(Grid->RowHeights(I + Top()), Want + Line) << "id " << Id;
    ++Checked;
  }
  EXPECT_EQ(Checked, 120);
}
