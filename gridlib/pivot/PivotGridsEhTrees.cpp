// PivotGridsEhTrees.cpp: the axis grouping trees: one node per distinct key
// prefix of an axis table, numbered in axis order, with the visible flat
// list, sibling sorts and expanded states kept through the key states.
#include "gridlib/pivot/PivotGridsEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

TPivotAxisTreeNodeEh::TPivotAxisTreeNodeEh()
{
  // Nodes start open, so a newly built tree is fully expanded until RestoreExpandedFromKeyStates
  // applies the kept flags.
  SetExpanded(true);
}

// The aggregates-first option is kept for the vertical axis only; for the horizontal one it is
// forced to false.
TPivotAxisGroupingTreeEh::TPivotAxisGroupingTreeEh(TPivotDataSourceEh* ADataSource, TPivotAxisDirectionEh AAxisDir,
                                                   bool AAxisAggrBeforeData)
  : TTreeListEh(&CreateTreeNodeEh<TPivotAxisTreeNodeEh>), FDataSource(ADataSource), FAxisDir(AAxisDir),
    FAxisAggrBeforeData(AAxisDir == padVerticalEh && AAxisAggrBeforeData)
{
}

TPivotAxisGroupingTreeEh::~TPivotAxisGroupingTreeEh() = default;

TStringList* TPivotAxisGroupingTreeEh::ActualAxisFlds() const
{
  return FAxisDir == padVerticalEh ? FDataSource->ActualRowFlds() : FDataSource->ActualColFlds();
}

TPivotMemTableEh* TPivotAxisGroupingTreeEh::AxisTable() const
{
  return FAxisDir == padVerticalEh ? FDataSource->RowsTable() : FDataSource->ColsTable();
}

// Display text only; nodes are told apart by their key values, so a text key reading "<Null>" is
// not confused with Null.
static String AxisNodeText(const Variant& Key)
{
  return Key.IsNull() ? QStringLiteral("<Null>") : VarToStr(Key);
}

// The leaves are the data entries of the axis table; a new entry opens
// nodes from the first level where its keys part from the previous one.
void TPivotAxisGroupingTreeEh::BuildTree()
{
  Clear();
  // The flat list holds plain pointers to the nodes just cleared, so it has to be emptied with
  // them.
  FFlatList.clear();
  TPivotMemTableEh* Table = AxisTable();
  if (!Table->Active())
    return;
  const Integer N = ActualAxisFlds()->Count();
  // The first N columns hold the keys and the next one the record type; records whose type isn't 0
  // open no nodes.
  const Integer RecTypeCol = N;
  std::vector<TPivotAxisTreeNodeEh*> Path(size_t(N), nullptr);
  std::vector<Variant> PrevKeys;
  for (TMemoryRecordEh* Rec : Table->MemTableData()->RecordsList()->Recs()) {
    if (Rec->Value(RecTypeCol).AsInteger() != 0)
      continue;
    std::vector<Variant> Keys(static_cast<size_t>(N));
    for (Integer K = 0; K < N; ++K)
      Keys[size_t(K)] = Rec->Value(K);
    Integer D = 0;
    // Stopping at N - 1 gives every data entry its own leaf, even when all keys repeat. With N =
    // 3, A,B,C followed by A,B,D gives D = 2; followed by A,X,C it gives D = 1, and C is opened
    // again under X. Only the previous entry is compared, so equal prefixes must be adjacent in
    // the table.
    if (!PrevKeys.empty())
      while (D < N - 1 && ComparePivotKeyValuesEh(PrevKeys[size_t(D)], Keys[size_t(D)]) == 0)
        ++D;
    for (Integer L = D; L < N; ++L) {
      // Path keeps the open node of each level; those above D are shared with the previous entry
      // and serve as parents.
      TBaseTreeNodeEh* Parent = L == 0 ? inherited::Root() : Path[size_t(L) - 1];
      auto* Node = static_cast<TPivotAxisTreeNodeEh*>(AddChild(AxisNodeText(Keys[size_t(L)]), Parent, nullptr));
      // The key is the prefix down to this node's level, with the deeper places left Unassigned.
      Node->FKeyValue.assign(size_t(N), Unassigned);
      for (Integer P = 0; P <= L; ++P)
        Node->FKeyValue[size_t(P)] = Keys[size_t(P)];
      Path[size_t(L)] = Node;
    }
    PrevKeys = std::move(Keys);
  }
  BindTreeToPivotKeyValueStates();
}

// Visits the descendants but not Node itself. BeforeData puts a parent ahead of its children,
// otherwise after them. A collapsed child is still visited; only its subtree is skipped, unless
// ConsiderCollapsed is set.
void TPivotAxisGroupingTreeEh::WalkNode(TPivotAxisTreeNodeEh* Node, TObject* Param, bool BeforeData,
                                        bool ConsiderCollapsed, const TPivotAxisNodeProcEh& Proc)
{
  for (Integer I = 0; I < Node->Count(); ++I) {
    TPivotAxisTreeNodeEh* Child = Node->Items(I);
    if (BeforeData)
      Proc(Child, Param);
    if (Child->Expanded() || ConsiderCollapsed)
      WalkNode(Child, Param, BeforeData, ConsiderCollapsed, Proc);
    if (!BeforeData)
      Proc(Child, Param);
  }
}

void TPivotAxisGroupingTreeEh::ForAllNode(TObject* Param, bool AAxisAggrBeforeData, bool ConsiderCollapsed,
                                          const TPivotAxisNodeProcEh& Proc)
{
  WalkNode(Root(), Param, AAxisAggrBeforeData, ConsiderCollapsed, Proc);
}

// Positions follow the axis table: the horizontal axis gives each node one
// column per value field.
void TPivotAxisGroupingTreeEh::SetGridArrayAxisNums(Integer ValueFieldCount)
{
  FCurIncAxisNum = 0;
  // With two value fields, horizontal nodes get positions 0, 2, 4; vertical ones get 0, 1, 2. The
  // max keeps positions distinct when there are no value fields. Collapsed subtrees are numbered
  // too, so collapsing doesn't shift positions.
  const Integer Step = FAxisDir == padHorizontalEh ? std::max(ValueFieldCount, 1) : 1;
  ForAllNode(nullptr, FAxisAggrBeforeData, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    Node->FAxisPos = FCurIncAxisNum * Step;
    ++FCurIncAxisNum;
  });
}

// Leaves out what lies under collapsed nodes, so the list is valid only until an expanded state or
// the order changes.
void TPivotAxisGroupingTreeEh::BuildFlatList()
{
  FFlatList.clear();
  ForAllNode(nullptr, FAxisAggrBeforeData, false,
             [&](TPivotAxisTreeNodeEh* Node, TObject*) { FFlatList.push_back(Node); });
}

void TPivotAxisGroupingTreeEh::SortData(Integer Level, const TPivotAxisNodeValueEh& ValueOf, TSortOrderEh ASortOrder)
{
  FSortOrder = ASortOrder;
  const TCompareNodesEh Compare = [&](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) -> Integer {
    const int R = ComparePivotKeyValuesEh(ValueOf(static_cast<TPivotAxisTreeNodeEh*>(A)),
                                          ValueOf(static_cast<TPivotAxisTreeNodeEh*>(B)));
    return ASortOrder == soAscEh ? R : -R;
  };
  // Level -1 sorts the whole tree and 1 the root's children. Any other level sorts the children of
  // each node one level up: 3 sorts below every level 2 node.
  if (Level == -1 || Level == 1) {
    Root()->SortData(nullptr, Level == -1, Compare);
    return;
  }
  // The walk visits parents after children, so a node's children are reordered only once the loop
  // over them has ended.
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->Level() == Level - 1)
      Node->SortData(nullptr, false, Compare);
  });
}

void TPivotAxisGroupingTreeEh::SetLevelExpanded(Integer ALevel, bool IsExpanded)
{
  BeginUpdate();
  {
    ScopeExit Done([&] { EndUpdate(); });
    ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
      if (Node->Level() != ALevel)
        return;
      Node->SetExpanded(IsExpanded);
      // The flag also goes to the key state, from which RestoreExpandedFromKeyStates can set it
      // again on a rebuilt tree.
      if (Node->FPivotKeyValueState)
        Node->FPivotKeyValueState->SetExpanded(IsExpanded);
    });
  }
  // Called after EndUpdate because the event is held back while updating; the whole level thus
  // raises it once here.
  ExpandedChanged(nullptr);
}

void TPivotAxisGroupingTreeEh::ExpandedChanged(TBaseTreeNodeEh* Node)
{
  inherited::ExpandedChanged(Node);
  if (!Updating() && OnAxisExpandedChanged)
    RaiseEvent(this, OnAxisExpandedChanged, this);
}

// Counts expanded nodes of the level even when they lie under a collapsed parent.
Integer TPivotAxisGroupingTreeEh::GetExpandedCounts(Integer ALevel)
{
  Integer Count = 0;
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->Level() == ALevel && Node->Expanded())
      ++Count;
  });
  return Count;
}

// Each node's state is the key value state of its own level's field.
void TPivotAxisGroupingTreeEh::BindTreeToPivotKeyValueStates(TPivotAxisTreeNodeEh* Node)
{
  if (!Node)
    Node = Root();
  TStringList* Flds = ActualAxisFlds();
  // The root is level 0, so a node's level is the index of its children's field. Nodes at the last
  // level have no such field and end the recursion.
  if (Node->Level() >= Flds->Count())
    return;
  for (Integer I = 0; I < Node->Count(); ++I)
    BindTreeToPivotKeyValueStates(Node->Items(I));
  BindNodesListToPivotKeyValueState(Node, dynamic_cast<TPivotFieldEh*>(Flds->Objects(Node->Level())));
}

// The children of Parent against the states of their level's field; a
// placeholder axis field has none.
void TPivotAxisGroupingTreeEh::BindNodesListToPivotKeyValueState(TPivotAxisTreeNodeEh* Parent, TPivotFieldEh* Field)
{
  // A child of a level 1 parent has its own key at index 1 of its prefix. The state is also null
  // when the field has no state for that key.
  const size_t Level = size_t(Parent->Level());
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TPivotAxisTreeNodeEh* Child = Parent->Items(I);
    Child->FPivotKeyValueState = Field ? Field->KeyValueStates()->GetItemByKeyValue(Child->FKeyValue[Level]) : nullptr;
  }
}

// Nodes without a key state keep the expansion they have.
void TPivotAxisGroupingTreeEh::RestoreExpandedFromKeyStates()
{
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->FPivotKeyValueState)
      Node->SetExpanded(Node->FPivotKeyValueState->Expanded());
  });
}

// Indents by one space per level, so a level 2 node "A" at position 4 is written as two spaces and
// "A : 4".
void TPivotAxisGroupingTreeEh::WriteTree(TStrings* sl, bool AAxisAggrBeforeData)
{
  ForAllNode(nullptr, AAxisAggrBeforeData, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    sl->Add(String(Node->Level(), QLatin1Char(' ')) + Node->Text() + QStringLiteral(" : ") +
            QString::number(Node->FAxisPos));
  });
}
