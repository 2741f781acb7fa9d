// DBGridEhGroupRows.cpp: the data grid's grouping: levels bound to columns,
// rows taken from the group tree, group rows and group footers painted, the
// grouping panel with its drags, and the keys and clicks on group rows.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Width in pixels of one nesting step, shared by painting and hit testing. A group row of tree
// level 3 starts (3 - 1) * 18 = 36 pixels in and its sign box takes the next 18, which is the
// range GroupSignHit tests, so the two must keep using the same value.
constexpr Integer GroupLevelIndent = 18;

// The result is null both for an item without a column and for one whose axis bar is not a grid
// column. The callers pass that null on or test it, so a new caller must do the same.
TColumnEh* ColumnOfItem(TGridDataGroupFooterColumnItemEh* Item)
{
  return dynamic_cast<TColumnEh*>(Item->Column());
}

// The nearest record at or before Node in tree order: the record a group
// footer stands for.
TGroupDataTreeNodeEh* PrecedingRecordNode(TGridGroupDataTreeEh* Tree, TGroupDataTreeNodeEh* Node)
{
  // Node itself is tried first, then the tree is walked backwards. The walk ends at the root, so a
  // node with no record before it gives null and the callers treat it as standing for no record.
  for (TGroupDataTreeNodeEh* N = Node; N && N != Tree->Root(); N = Tree->GetPrevious(N))
    if (N->NodeType() == dntDataSetRecordEh)
      return N;
  return nullptr;
}

// Goes down through the first data item of each nested group. A record passed in comes back
// unchanged; null, an empty group, or a chain ending in something other than a record gives null.
TGroupDataTreeNodeEh* FirstRecordNode(TGroupDataTreeNodeEh* Node)
{
  while (Node && Node->NodeType() == dntDataGroupEh && Node->Count() > 0)
    Node = Node->GetDataItem(0);
  return Node && Node->NodeType() == dntDataSetRecordEh ? Node : nullptr;
}

// The group of tree level Level that holds Node (Node itself when it is one).
TGroupDataTreeNodeEh* AncestorAtLevel(TGroupDataTreeNodeEh* Node, Integer Level)
{
  // Climbs from Node towards the root. The result is null when Node lies above the asked level,
  // and DrawGroupIndentBoxes then falls back to the grid's own colour.
  for (TGroupDataTreeNodeEh* N = Node; N; N = N->Parent())
    if (N->Level() == Level)
      return N;
  return nullptr;
}

// Climbs from Node through its parents, so Top counts as part of its own subtree, and a null Node
// is in none.
bool NodeInSubtree(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Top)
{
  for (TGroupDataTreeNodeEh* N = Node; N; N = N->Parent())
    if (N == Top)
      return true;
  return false;
}

// The measured font stays set on the canvas. A caller that goes on measuring or writing in another
// font must assign that font again, as LayoutGroupPanel does.
Integer GroupingTextHeight(TCanvas* C, TFont* Font)
{
  C->Font()->Assign(Font);
  return C->TextHeight(QStringLiteral("Wg"));
}

} // namespace

// ---------------------------------------------------------------------------
// The grouping panel's colour and the grid-bound levels.

TColor TDBGridEhGroupingPanelEh::Color() const
{
  // A colour set explicitly wins. With clDefault the grid's style is asked, and a panel without a
  // grouping, grid or style falls back to the button face colour.
  if (FColor != clDefault)
    return FColor;
  TCustomDBGridEh* Grid = FDataGroups ? FDataGroups->Grid() : nullptr;
  if (Grid && Grid->Style())
    return Grid->Style()->GetGroupPanelColor(Grid);
  return clBtnFace;
}

void TDBGridEhGroupingPanelEh::SetColor(TColor Value)
{
  // The comparison is with the stored value, not the resolved one. Setting clDefault over an
  // explicit colour is therefore a change and repaints.
  if (Value == FColor)
    return;
  FColor = Value;
  if (FDataGroups)
    FDataGroups->InvalidateGrid();
}

void TDBGridEhDataGroupLevelEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  // The handlers exist just on the grid-bound level, so they are copied when the source is one
  // too. From another kind of source the base part is copied and the handlers here stay as they
  // were.
  if (auto* S = dynamic_cast<TDBGridEhDataGroupLevelEh*>(Source)) {
    OnGetKeyValue = S->OnGetKeyValue;
    OnGetKeyValueAsText = S->OnGetKeyValueAsText;
    OnGetGroupRowText = S->OnGetGroupRowText;
  }
}

TColumnEh* TDBGridEhDataGroupLevelEh::Column() const
{
  return dynamic_cast<TColumnEh*>(TGridDataGroupLevelEh::Column());
}

TCustomDBGridEh* TDBGridEhDataGroupLevelEh::Grid() const
{
  auto* Groups = dynamic_cast<TDBGridEhDataGroupsEh*>(DataGroups());
  return Groups ? Groups->Grid() : nullptr;
}

// The name is made of position and field: the column at index 2 over field City reads
// "Column_2_City". Moving the column changes its name. Without a column the name kept during
// loading is returned.
String TDBGridEhDataGroupLevelEh::ColumnName() const
{
  TColumnEh* C = Column();
  if (!C)
    return FLoadingColumnName;
  return QStringLiteral("Column_%1_%2").arg(ArgText(C->Index()), ArgText(C->FieldName()));
}

void TDBGridEhDataGroupLevelEh::SetColumnName(const String& Value)
{
  TCustomDBGridEh* G = Grid();
  // While the grid is loading, or with no grid at all, the column may not exist yet, so the name
  // is just kept and no column is looked for.
  if (!G || G->ComponentState().Contains(csLoading)) {
    FLoadingColumnName = Value;
    return;
  }
  FLoadingColumnName.clear();
  for (Integer I = 0; I < G->Columns()->Count(); ++I) {
    TColumnEh* C = G->Columns()->Columns(I);
    // The compared text must be built the same way as in ColumnName, or a name written by one
    // would not be found by the other. Letter case is ignored.
    if (QStringLiteral("Column_%1_%2")
            .arg(ArgText(I), ArgText(C->FieldName())).compare(Value, Qt::CaseInsensitive) == 0) {
      SetColumn(C);
      return;
    }
  }
  // A name that matches no column unbinds the level instead of leaving it on its former column.
  SetColumn(nullptr);
}

void TDBGridEhDataGroupLevelEh::DrawParamsChanged()
{
  TCustomDBGridEh* G = Grid();
  if (!G || G->ComponentState().Contains(csDestroying))
    return;
  // A repaint covers a change of colour, but a changed font or row height also alters the height
  // of the group rows. The rows are therefore laid out again when grouping is in force.
  G->Invalidate();
  if (G->IsGroupingWorks())
    G->GroupingViewRowLayout();
}

// For a column titled City, a display value of Oslo and three data items the text starts as "City:
// Oslo (3)". The number counts the node's direct items, so on an outer level it counts the nested
// groups and not the records in them.
String TDBGridEhDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode)
{
  String Text;
  TColumnEh* C = Column();
  if (C)
    Text = C->Title()->Caption() + QStringLiteral(": ");
  Text += GroupDataTreeNode->DisplayValue() + QStringLiteral(" (%1)").arg(GroupDataTreeNode->Count());
  // A level without a column gets the bare value and count, and no handler is asked about it.
  if (!C)
    return Text;
  // The form's handler may free the level, the node or the grid: the
  // level's own is not asked then.
  TCustomDBGridEh* G = Grid();
  const THeld<TGroupDataTreeNodeEh> Node(GroupDataTreeNode);
  // The grid's handler is asked before the level's. After a false from RaiseEvent, or once the
  // node is gone, neither the level nor the node is touched again, and the text reached so far is
  // returned.
  if (G && (!RaiseEvent(G->EventHolds(this), G->OnDataGroupGetRowText, G, GroupDataTreeNode, Text) || Node.Gone()))
    return Text;
  // The level's handler receives the text as the grid's handler left it, so it has the last word.
  // After it runs, just the local text is read.
  RaiseEvent(G ? G->EventHolds(this) : TEventHolds(this), OnGetGroupRowText, G, GroupDataTreeNode, Text);
  return Text;
}

// The key passes through up to three stages: the inherited value, the column's handler, then the
// level's handler, each seeing what the one before left in Key. When the column's event does not
// come through, the key is returned as it is, because the level may no longer exist.
Variant TDBGridEhDataGroupLevelEh::GetKeyValue()
{
  Variant Key = inherited::GetKeyValue();
  TColumnEh* C = Column();
  if (!C)
    return Key;
  TCustomDBGridEh* G = Grid();
  if (!RaiseEvent(G ? G->EventHolds(C) : TEventHolds(C), C->OnGroupGetKeyValue, G, C, Key))
    return Key;
  RaiseEvent(G ? G->EventHolds(this) : TEventHolds(this), OnGetKeyValue, G, this, Key);
  return Key;
}

// With a key handler on the column or the level the groups may be made by a value other than the
// field's. No field is named then, so that nobody reads the field in place of the key.
TField* TDBGridEhDataGroupLevelEh::KeyField()
{
  TColumnEh* C = Column();
  return C && (OnGetKeyValue || C->OnGroupGetKeyValue) ? nullptr : inherited::KeyField();
}

// The column's display text is the start value, and the inherited text is used when there is no
// column. The column's handler runs first and the level's second, each able to replace the text.
String TDBGridEhDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode)
{
  TColumnEh* C = Column();
  String Text = C ? C->DisplayText() : inherited::GetKeyValueAsText(GroupDataTreeNode);
  TCustomDBGridEh* G = Grid();
  const THeld<TGroupDataTreeNodeEh> Node(GroupDataTreeNode);
  // The node has to be tested between the two events, not just the result of the first: the
  // arguments of the second one read KeyValue() from the node.
  if (C && (!RaiseEvent(G ? G->EventHolds(C) : TEventHolds(C), C->OnGroupGetKeyValueAsText, G, GroupDataTreeNode,
                        GroupDataTreeNode->KeyValue(), Text) ||
            Node.Gone()))
    return Text;
  RaiseEvent(G ? G->EventHolds(this) : TEventHolds(this), OnGetKeyValueAsText, G, GroupDataTreeNode,
             GroupDataTreeNode->KeyValue(), Text);
  return Text;
}

// ---------------------------------------------------------------------------
// The grid-bound grouping.

TDBGridEhDataGroupsEh::TDBGridEhDataGroupsEh(TCustomDBGridEh* AGrid)
  : TGridDataGroupsEh(AGrid, TDBGridEhDataGroupLevelEh::StaticClass()),
    FGroupPanel(std::make_unique<TDBGridEhGroupingPanelEh>(this))
{
}

// The constructor takes nothing but a TCustomDBGridEh as its grid, which is what makes the static
// cast correct.
TCustomDBGridEh* TDBGridEhDataGroupsEh::Grid() const { return static_cast<TCustomDBGridEh*>(TGridDataGroupsEh::Grid()); }

TGroupDataTreeNodeEh* TDBGridEhDataGroupsEh::CurDataNode() const
{
  return Grid() ? Grid()->CurGroupDataNode() : nullptr;
}

bool TDBGridEhDataGroupsEh::IsGroupingWorks()
{
  TCustomDBGridEh* G = Grid();
  // Answers whether the grid and its data are ready for grouping: switched on, a live grid, a
  // memory table and an active data link. It says nothing about the levels, which
  // IsGroupingWorksWithLevel adds.
  return Active() && G && !G->ComponentState().Contains(csDestroying) && G->IntMemTable() && G->DataLink() && G->DataLink()->Active();
}

bool TDBGridEhDataGroupsEh::IsGroupingWorksWithLevel()
{
  // This stricter test is what TCustomDBGridEh::IsGroupingWorks asks. Grouping that is switched on
  // with no active level leaves the grid showing its plain rows.
  return ActiveGroupLevelsCount() > 0 && IsGroupingWorks();
}

// Drops the items of Footers bound to Column; answers whether any went.
static bool DropFooterItemsOf(TGridDataGroupFootersEh* Footers, TAxisBarEh* Column)
{
  bool Dropped = false;
  for (Integer F = 0; F < Footers->Count(); ++F) {
    TGridDataGroupFooterColumnItemsEh* Items = Footers->GetFooter(F)->ColumnItems();
    // The items are walked from the last to the first because Delete shifts the ones behind it.
    // Going upwards would skip the item after each deleted one.
    for (Integer I = Items->Count() - 1; I >= 0; --I) {
      if (Items->GetItem(I)->Column() != Column)
        continue;
      // KeepLeftItem is handed the item itself, so it has to run before Delete takes that item
      // away.
      Footers->GetFooter(F)->KeepLeftItem(Items->GetItem(I));
      Items->Delete(I);
      Dropped = true;
    }
  }
  return Dropped;
}

void TDBGridEhDataGroupsEh::ColumnDeleting(TColumnEh* Column)
{
  // Every hold on the column goes, also when a regroup on the way raises (a
  // handler): the first error is passed on once none is left.
  TEveryStep Each;
  const auto Step = [&](auto&& Work) { Each.Step(Work); };
  // Each level is released in a step of its own, so an error from one SetColumn does not keep the
  // following levels bound to the column.
  for (Integer I = 0; I < GroupLevels()->Count(); ++I)
    if (GroupLevel(I)->Column() == Column)
      Step([&] { GroupLevel(I)->SetColumn(nullptr); });
  // A footer item keeps its column to read the field it totals: one left
  // behind would be read on the next paint or post.
  bool Dropped = false;
  Step([&] { Dropped = DropFooterItemsOf(Footers(), Column); });
  // The drop stands before "|| Dropped" on purpose. The other way round, an earlier true would
  // short-circuit the call and leave this level's footer items in place.
  for (Integer I = 0; I < GroupLevels()->Count(); ++I)
    Step([&] { Dropped = DropFooterItemsOf(GroupLevel(I)->Footers(), Column) || Dropped; });
  // The footers are rebuilt once, after the last item has gone, and not at all when nothing was
  // dropped or grouping is off.
  if (Dropped && Active())
    Step([&] { GroupDataTree()->RebuildFooters(); });
  Each.Finish();
}

void TDBGridEhDataGroupsEh::ResolveColumnNames()
{
  for (Integer I = 0; I < GroupLevels()->Count(); ++I) {
    TDBGridEhDataGroupLevelEh* Level = GroupLevel(I);
    if (!Level->FLoadingColumnName.isEmpty())
      Level->SetColumnName(Level->FLoadingColumnName);
  }
  ColumnsLoaded(GridColumns());
}

TColor TDBGridEhDataGroupsEh::DefaultFooterColor() const { return Grid()->FooterColor(); }

TFont* TDBGridEhDataGroupsEh::DefaultFooterFont() const { return Grid()->FooterFont(); }

void TDBGridEhDataGroupsEh::DrawParamsChanged()
{
  // InvalidateGrid makes its own checks for a missing or dying grid, so it can come first. The
  // layout below needs them made here.
  InvalidateGrid();
  TCustomDBGridEh* G = Grid();
  if (G && !G->ComponentState().Contains(csDestroying) && IsGroupingWorksWithLevel())
    G->GroupingViewRowLayout();
}

void TDBGridEhDataGroupsEh::RebuildActiveGroupLevels()
{
  inherited::RebuildActiveGroupLevels();
  // The hot index is a position among the active levels. Once the list is rebuilt the same number
  // may mean another level, so it is reset to none.
  FHotTrackGroupLevelIdx = -1;
}

void TDBGridEhDataGroupsEh::ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder)
{
  inherited::ResortActiveLevel(LevelIndex, SortOrder);
  // The boxes in the grouping panel show each level's sort direction, so the whole grid is
  // repainted and not just the rows that changed place.
  InvalidateGrid();
}

// The rows become the tree's (or the plain view's again) and the panel
// follows the levels.
void TDBGridEhDataGroupsEh::ActiveChanged()
{
  TCustomDBGridEh* G = Grid();
  // While the grid loads, its columns and levels are incomplete, and while it is destroyed they
  // are going away. In both cases neither the rows nor the panel are touched and no event is
  // raised.
  if (!G || G->ComponentState().Contains(csDestroying) || G->ComponentState().Contains(csLoading))
    return;
  if (G->IntMemTable())
    G->MTViewEvent(-1, mtViewDataChangedEh, -1);
  G->LayoutChanged();
  G->LayoutGroupPanel();
  // The event comes last, when rows and panel already match the new levels. The handler may free
  // the grid, and nothing of it is used afterwards.
  RaiseEvent(G->EventHolds(), G->OnActiveGroupingStructChanged, G);
}

void TDBGridEhDataGroupsEh::ActiveGroupingStructChanged() { ActiveChanged(); }

IMemTableEh* TDBGridEhDataGroupsEh::MemTable()
{
  TCustomDBGridEh* G = Grid();
  return G && G->DataLink()->Active() ? G->IntMemTable() : nullptr;
}

TDataSet* TDBGridEhDataGroupsEh::DataSet() { return Grid() ? Grid()->DataLink()->DataSet() : nullptr; }

std::vector<TAxisBarEh*> TDBGridEhDataGroupsEh::GridColumns()
{
  std::vector<TAxisBarEh*> Result;
  if (TCustomDBGridEh* G = Grid())
    for (Integer I = 0; I < G->Columns()->Count(); ++I)
      Result.push_back(G->Columns()->Columns(I));
  return Result;
}

bool TDBGridEhDataGroupsEh::GridLoading() const { return Grid() && Grid()->ComponentState().Contains(csLoading); }

void TDBGridEhDataGroupsEh::GroupDataTreeChanged()
{
  if (Grid())
    Grid()->GroupDataTreeChanged();
}

Integer TDBGridEhDataGroupsEh::GroupNodeRowHeight(TGroupDataTreeNodeEh* Node)
{
  return Grid()->CalcGroupNodeRowHeight(Node);
}

Integer TDBGridEhDataGroupsEh::RecordRowHeight() { return Grid()->CalcRecordRowHeight(); }

void TDBGridEhDataGroupsEh::DataRowHeightChanged(Integer Index)
{
  TCustomDBGridEh* G = Grid();
  TGroupDataTreeNodeEh* Node = G->GroupDataNodeOfRow(Index);
  if (!Node)
    return;
  // The node's height leaves out the horizontal line while the grid's row height includes it: a
  // node of 20 pixels with a one-pixel line needs a grid row of 21.
  const Integer Line = G->Options().Contains(dgRowLines) ? G->GridLineWidth() : 0;
  const Integer Row = Index + G->TopDataOffset();
  // The tree can hold more nodes than the grid has rows laid out, so the row is checked against
  // RowCount. The height is written just when it differs, which spares a needless row change.
  if (Row < G->RowCount() && G->RowHeights(Row) != Node->RowHeight() + Line)
    G->SetRowHeights(Row, Node->RowHeight() + Line);
  G->InvalidateRow(Row);
}

bool TDBGridEhDataGroupsEh::RecordSelected()
{
  TCustomDBGridEh* G = Grid();
  return G && G->RowRecordSelected();
}

void TDBGridEhDataGroupsEh::BeginAppendDataRec(bool& OwnsFlag)
{
  TCustomDBGridEh* G = Grid();
  // The caller keeps OwnsFlag and hands it back to EndAppendDataRec. If the flag was already up,
  // an outer operation owns it and the inner pair leaves it alone. While it is up,
  // UpdateRowPosFromDatasetPos and SyncDataSetToGroupNode do nothing, so the record moves of an
  // append do not drag the current row about.
  OwnsFlag = !G->FInternalUpdatingDatasetPos;
  G->FInternalUpdatingDatasetPos = true;
}

void TDBGridEhDataGroupsEh::EndAppendDataRec(bool OwnsFlag)
{
  if (!OwnsFlag)
    return;
  TCustomDBGridEh* G = Grid();
  // The flag has to come down before the row position is updated, because
  // UpdateRowPosFromDatasetPos returns at once while it is set.
  G->FInternalUpdatingDatasetPos = false;
  G->UpdateRowPosFromDatasetPos();
}

bool TDBGridEhDataGroupsEh::HasCustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item)
{
  TCustomDBGridEh* G = Grid();
  TColumnEh* C = ColumnOfItem(Item);
  // Must name the same two handlers that DataGroupFooterAggregateValue asks. A handler tested in
  // one place and not in the other would be missed or asked for nothing.
  return (G && G->OnDataGroupFooterAggregateValue) || (C && C->OnDataGroupFooterAggregateValue);
}

bool TDBGridEhDataGroupsEh::CustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                                                 TGroupDataTreeNodeEh* Node)
{
  TCustomDBGridEh* G = Grid();
  return G && G->DataGroupFooterAggregateValue(ColumnOfItem(Item), Item->Footer(), Item, Node, AValue);
}

bool TDBGridEhDataGroupsEh::CustomFinalizeValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue)
{
  TCustomDBGridEh* G = Grid();
  return G && G->DataGroupFooterFinalizeValue(ColumnOfItem(Item), Item->Footer(), Item, AValue);
}

bool TDBGridEhDataGroupsEh::CustomConvertToDisplayText(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                                                       String& DisplayValue)
{
  TCustomDBGridEh* G = Grid();
  return G && G->DataGroupFooterToDisplayText(ColumnOfItem(Item), Item->Footer(), Item, AValue, DisplayValue);
}

// The column's handler first; the grid's when the column's left it.
bool TCustomDBGridEh::DataGroupFooterAggregateValue(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                                    TGridDataGroupFooterColumnItemEh* FooterColumnItem,
                                                    TGroupDataTreeNodeEh* Node, Variant& AValue)
{
  // While the grid loads no handler is asked, and the false result says that the value was not
  // handled.
  if (IsLoading())
    return false;
  bool Processed = false;
  // Each handler may free the column, the grid, its form or the data.
  if (Column && !RaiseEvent(EventHolds(Column), Column->OnDataGroupFooterAggregateValue, this, Column, GroupFooter, FooterColumnItem,
                            AValue, Node, Processed))
    return Processed;
  // Processed is shared by both handlers. The grid's is asked just when the column's left it
  // false, or when the item has no column, and the final state of Processed is the result.
  if (!Processed)
    RaiseEvent(EventHolds(Column), OnDataGroupFooterAggregateValue, this, Column, GroupFooter, FooterColumnItem, AValue, Node, Processed);
  return Processed;
}

bool TCustomDBGridEh::DataGroupFooterFinalizeValue(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                                   TGridDataGroupFooterColumnItemEh* FooterColumnItem,
                                                   Variant& AValue)
{
  // Works as DataGroupFooterAggregateValue does, but without a tree node, since the value handed
  // over is the already collected one.
  if (IsLoading())
    return false;
  bool Processed = false;
  // Each handler may free the column, the grid, its form or the data.
  if (Column && !RaiseEvent(EventHolds(Column), Column->OnDataGroupFooterFinalizeValue, this, Column, GroupFooter, FooterColumnItem,
                            AValue, Processed))
    return Processed;
  if (!Processed)
    RaiseEvent(EventHolds(Column), OnDataGroupFooterFinalizeValue, this, Column, GroupFooter, FooterColumnItem, AValue, Processed);
  return Processed;
}

bool TCustomDBGridEh::DataGroupFooterToDisplayText(TColumnEh* Column, TGridDataGroupFooterEh* GroupFooter,
                                                   TGridDataGroupFooterColumnItemEh* FooterColumnItem,
                                                   Variant& AValue, String& DisplayValue)
{
  // Unlike the two methods above, an event that does not come through counts as processed here.
  // The caller then takes the text as settled and does not go on to convert the value itself.
  if (IsLoading())
    return false;
  bool Processed = false;
  // Each handler may free the column, the grid, its form or the data.
  if (Column && !RaiseEvent(EventHolds(Column), Column->OnDataGroupFooterToDisplayText, this, Column, GroupFooter,
                            FooterColumnItem, AValue, DisplayValue, Processed))
    return true;
  if (!Processed && !RaiseEvent(EventHolds(Column), OnDataGroupFooterToDisplayText, this, Column, GroupFooter,
                                FooterColumnItem, AValue, DisplayValue, Processed))
    return true;
  return Processed;
}

void TDBGridEhDataGroupsEh::InvalidateGrid()
{
  TCustomDBGridEh* G = Grid();
  if (G && !G->ComponentState().Contains(csDestroying))
    G->Invalidate();
}

// ---------------------------------------------------------------------------
// Rows from the group tree.

bool TCustomDBGridEh::IsGroupingWorks() { return FDataGrouping && FDataGrouping->IsGroupingWorksWithLevel(); }

TGroupDataTreeNodeEh* TCustomDBGridEh::GroupDataNodeOfRow(Integer DataRow)
{
  // DataRow counts from the first data row, so callers subtract TopDataOffset from a grid row.
  // Null covers grouping not in force, a number out of range, and the single empty row shown when
  // the tree has no nodes.
  if (!IsGroupingWorks())
    return nullptr;
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  if (DataRow < 0 || DataRow >= Tree->FlatVisibleCount())
    return nullptr;
  return Tree->FlatVisibleItem(DataRow);
}

// Gives the record a shown row stands for, as a view number: its own, a group's first or the one
// before a footer. The result is -1 when there is none, for example for an empty group.
// UpdateRowPosFromDatasetPos compares it with the dataset's row.
Integer TCustomDBGridEh::GroupingViewRowOf(Integer DataRow)
{
  TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(DataRow);
  if (!Node)
    return -1;
  TGroupDataTreeNodeEh* Rec = nullptr;
  switch (Node->NodeType()) {
  case dntDataSetRecordEh: Rec = Node; break;
  case dntDataGroupEh: Rec = FirstRecordNode(Node); break;
  case dntDataGroupFooterEh: Rec = PrecedingRecordNode(FDataGrouping->GroupDataTree(), Node); break;
  }
  return Rec ? Rec->DataSetRecordViewNo() : -1;
}

// The grid's rows are the flat list's nodes, each at its own height.
void TCustomDBGridEh::GroupingViewRowLayout()
{
  // The flag keeps the layout from being entered again from the row changes it makes itself.
  // GroupDataMoveBy also declines to move while it is set. ScopeExit lowers it on each way out,
  // errors included.
  if (!DataLink() || !IsGroupingWorks() || FViewLayoutRunning)
    return;
  FViewLayoutRunning = true;
  ScopeExit Done([&] { FViewLayoutRunning = false; });
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer StdHeight = FStdDefaultRowHeight + Line;
  // A row's height may ask a handler that changes the rows or turns the
  // grouping off: the rows are laid out again over what there is then.
  Integer Footers = -1;
  Integer Top = 0;
  Integer Rows = 0;
  // One attempt at the layout. It returns false when reading a row height changed the number of
  // rows or ended the grouping, since Rows and NewCount would then be out of date.
  const auto LayOutRows = [&] {
    SetUpViewFixedRows();
    Top = TopDataOffset();
    Rows = Tree->FlatVisibleCount();
    // An empty tree still gets one data row, so the grid has a row for its current cell. With one
    // title row above, that makes two rows in all.
    const Integer NewCount = std::max(Rows, 1) + Top;
    // -1 marks the footer count as not read yet. It is read before the contra rows are first set
    // to 0 and kept through the retries, so that it can be put back once the data rows are
    // settled.
    if (Footers < 0)
      Footers = FullFooterRowCount();
    // The current cell has to leave the rows about to go before the count shrinks. With Row() at
    // 12, one title row and 8 nodes, NewCount is 9 and the cell moves to row 8.
    if (Row() >= NewCount)
      MoveCurrentCell(Col(), NewCount - 1, false, false);
    SetContraRowCount(0);
    SetDefaultRowHeight(StdHeight);
    SetRowCount(NewCount);
    for (Integer I = 0; I < Rows; ++I) {
      // Reading the height may run the grid's OnGetRowHeight handler through CalcRecordRowHeight.
      // The checks therefore stand after the read and before the height is written to a row.
      const Integer H = Tree->FlatVisibleItem(I)->RowHeight() + Line;
      if (!IsGroupingWorks() || Tree->FlatVisibleCount() != Rows || RowCount() != NewCount)
        return false;
      if (RowHeights(Top + I) != H)
        SetRowHeights(Top + I, H);
    }
    return true;
  };
  // The layout is tried at most four times, with Tries from 0 to 3. The bound ends the loop even
  // with a handler that changes the rows on each pass.
  for (Integer Tries = 0; !LayOutRows(); ++Tries)
    if (Tries == 3 || !IsGroupingWorks())
      return;
  // The lone row of an empty tree may still carry the height of a group or record shown there
  // before.
  if (Rows == 0 && RowHeights(Top) != StdHeight)
    SetRowHeights(Top, StdHeight);
  SetContraRowCount(Footers);
  if (FOptions.Contains(dgTitles) && RowHeights(0) != FTitleRowHeight + Line)
    SetRowHeights(0, FTitleRowHeight + Line);
  UpdateGroupFooterRowHeights();
  UpdateFooterRowHeights();
  PlaceFooterRowHeights();
  if (HandleAllocated() && !IsLoading()) {
    // The current cell follows the node and not the old row number. A node at index 4 with one
    // fixed row goes to row 5, and a node that is not listed falls back to the first data row.
    const Integer Index = Tree->IndexOfVisibleNode(FCurGroupDataNode);
    const Integer Target = Index >= 0 ? Index + Top : Top;
    if (Target != Row() && Target < RowCount()) {
      InvalidateRow(Row());
      // The column is raised to at least the indicator offset, so the current cell does not land
      // on the indicator.
      MoveCurrentCell(std::max(Col(), FIndicatorOffset), Target, !FLockAutoShowCurCell, !FLockAutoShowCurCell);
      InvalidateRow(Row());
    }
    FSelRow = Row();
  }
  UpdateScrollBars();
  Invalidate();
}

// A node hidden in collapsed groups shows as its outermost collapsed group.
static TGroupDataTreeNodeEh* ShownAncestor(TGridGroupDataTreeEh* Tree, TGroupDataTreeNodeEh* Node)
{
  // The loop climbs to the root and keeps the last collapsed parent it met. For a record in C
  // (closed), inside B (closed), inside A (open), the result is B. With each parent open it is the
  // node itself, and null stays null.
  TGroupDataTreeNodeEh* Result = Node;
  for (TGroupDataTreeNodeEh* P = Node ? Node->Parent() : nullptr; P && P != Tree->Root(); P = P->Parent())
    if (!P->Expanded())
      Result = P;
  return Result;
}

void TCustomDBGridEh::GroupDataTreeChanged()
{
  if (IsLoading() || IsDestroying() || !IsGroupingWorks())
    return;
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  // The current node may be gone with the records the tree dropped: only a
  // listed node is kept, else the dataset's record says where the grid is.
  if (FCurGroupDataNode && Tree->IndexOfVisibleNode(FCurGroupDataNode) < 0)
    FCurGroupDataNode = nullptr;
  // The memory table's current view row is turned into its node, and from there into the collapsed
  // group that hides it, if there is one. The layout that follows then has a listed node to place
  // the cell on.
  if (!FCurGroupDataNode && IntMemTable() && Tree->FlatVisibleCount() > 0)
    FCurGroupDataNode =
      ShownAncestor(Tree, Tree->GetNodeByRecordViewNo(IntMemTable()->GetInstantReadCurRow()));
  GroupingViewRowLayout();
}

void TCustomDBGridEh::UpdateRowPosFromDatasetPos()
{
  // This is the direction from dataset to grid, and SyncDataSetToGroupNode is the other one. The
  // flag and the lock counter keep the two from answering each other while one side is doing the
  // moving.
  if (FInternalUpdatingDatasetPos || FLockRowPosFromDatasetPos > 0 || !IsGroupingWorks())
    return;
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  const Integer ViewRow = IntMemTable()->GetInstantReadCurRow();
  // A group or footer row stands for a record too: while the dataset stays
  // on that record, the row stays current.
  const Integer Index = Tree->IndexOfVisibleNode(FCurGroupDataNode);
  // With the cell on the footer that follows record 7, the dataset also stands on record 7.
  // Without this test, the next position event would pull the cell from the footer up to the
  // record.
  if (Index >= 0 && GroupingViewRowOf(Index) == ViewRow)
    return;
  SetCurGroupDataNodeVisibleAncestor(Tree->GetNodeByRecordViewNo(ViewRow));
}

// Moves the grid's row alone: it opens no group and leaves the dataset where it is.
// SetCurGroupDataNode is the one that opens the path to the node and takes the dataset along.
void TCustomDBGridEh::SetCurGroupDataNodeVisibleAncestor(TGroupDataTreeNodeEh* Node)
{
  if (!Node) {
    FCurGroupDataNode = nullptr;
    return;
  }
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  Node = ShownAncestor(Tree, Node);
  const Integer Index = Tree->IndexOfVisibleNode(Node);
  // A node that is not in the shown list changes nothing, and the previous current node stays.
  if (Index < 0)
    return;
  FCurGroupDataNode = Node;
  const Integer NewRow = Index + TopDataOffset();
  // The node is already remembered at this point. When its row is not laid out yet or there is no
  // window handle, GroupingViewRowLayout moves the cell there later.
  if (NewRow == Row() || NewRow >= RowCount() || !HandleAllocated())
    return;
  InvalidateRow(Row());
  // Group and footer rows have no cell to edit, so the editor closes before the cell arrives on
  // one.
  if (Node->NodeType() != dntDataSetRecordEh)
    HideEditor();
  MoveCurrentCell(std::max(Col(), FIndicatorOffset), NewRow, !FLockAutoShowCurCell, !FLockAutoShowCurCell);
  InvalidateRow(NewRow);
  FSelRow = Row();
}

void TCustomDBGridEh::SetCurGroupDataNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor)
{
  if (!Node || !IsGroupingWorks()) {
    FCurGroupDataNode = nullptr;
    return;
  }
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  // Set before the path is opened, so that a layout run while the groups expand already finds the
  // new node as the current one.
  FCurGroupDataNode = Node;
  if (Tree->IndexOfVisibleNode(Node) < 0)
    Tree->ExpandNodePathToView(Node);
  const Integer Index = Tree->IndexOfVisibleNode(Node);
  if (Index < 0)
    return;
  const Integer NewRow = Index + TopDataOffset();
  if (NewRow != Row() && NewRow < RowCount()) {
    InvalidateRow(Row());
    if (Node->NodeType() != dntDataSetRecordEh)
      HideEditor();
    MoveCurrentCell(std::max(Col(), FIndicatorOffset), NewRow, MoveAnchor, MoveAnchor);
    InvalidateRow(NewRow);
    FSelRow = Row();
  }
  // The dataset is synchronised even when the row did not change, because another node may have
  // come to stand on the same row.
  SyncDataSetToGroupNode();
  // A group row takes the record buttons away, a data row gives them back.
  NavigatorDataSetChanged();
}

// The dataset goes to the node's record: a group's first, a footer's
// preceding one.
void TCustomDBGridEh::SyncDataSetToGroupNode()
{
  if (!DataLink()->Active() || FInternalUpdatingDatasetPos || !FCurGroupDataNode || !IsGroupingWorks())
    return;
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  TGroupDataTreeNodeEh* Rec = FCurGroupDataNode->NodeType() == dntDataSetRecordEh ? FCurGroupDataNode
                              : FCurGroupDataNode->NodeType() == dntDataGroupEh
                                ? FirstRecordNode(FCurGroupDataNode)
                                : PrecedingRecordNode(Tree, FCurGroupDataNode);
  if (!Rec)
    return;
  TDataSet* DS = DataLink()->DataSet();
  // While the flag is up, the position events of the move below are ignored by
  // UpdateRowPosFromDatasetPos, so the row just chosen on a group or footer stays current.
  FInternalUpdatingDatasetPos = true;
  ScopeExit Done([&] { FInternalUpdatingDatasetPos = false; });
  // View numbers start at 0 and RecNo at 1, so the record with view number 4 is reached as RecNo
  // 5.
  const Integer Target = Rec->DataSetRecordViewNo() + 1;
  const Integer Current = DS->RecNo();
  // Without a valid current number there is nothing to count from, and the record is set directly.
  // Otherwise the dataset moves by the difference: from 3 to 5 is MoveBy(2).
  if (Current <= 0)
    DS->SetRecNo(Target);
  else if (Current != Target)
    DS->MoveBy(Target - Current);
}

// Moves over the shown nodes, not the records, and returns the distance really covered. At index 3
// of 10 nodes a Distance of 20 stops at index 9, sets the end mark and returns 6. The result is 0
// when nothing could move, and also after an append.
Integer TCustomDBGridEh::GroupDataMoveBy(Integer Distance, bool AllowAppend)
{
  if (FViewLayoutRunning || !IsGroupingWorks())
    return 0;
  TDataSet* DS = DataLink()->DataSet();
  // A pending edit is finished before the row is left. UpdateRecord brings the edited values into
  // the record first, then a changed record is posted and an untouched one cancelled. Posting may
  // regroup, so the tree's count is read after this.
  if (Distance != 0 && DS && (DS->State() == dsEdit || DS->State() == dsInsert)) {
    DataLink()->UpdateRecord();
    if (DS->Modified())
      DS->Post();
    else
      DS->Cancel();
  }
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  const Integer Count = Tree->FlatVisibleCount();
  FCurGroupDataListBof = false;
  FCurGroupDataListEof = false;
  if (Count == 0) {
    FCurGroupDataListBof = true;
    FCurGroupDataListEof = true;
    return 0;
  }
  // A current node that is not listed has index -1 and is treated as the first row.
  const Integer Cur = std::max(Tree->IndexOfVisibleNode(FCurGroupDataNode), 0);
  Integer Target = Cur + Distance;
  if (Target < 0) {
    Target = 0;
    FCurGroupDataListBof = true;
  }
  if (Target >= Count) {
    Target = Count - 1;
    FCurGroupDataListEof = true;
    TGroupDataTreeNodeEh* Last = Tree->FlatVisibleItem(Count - 1);
    // An append needs a downward step made from the last row itself, and that row must be a
    // record. A longer jump that merely ends there, or a last row that is a group or a footer,
    // just stops.
    if (AllowAppend && Distance > 0 && Cur == Count - 1 && Last->NodeType() == dntDataSetRecordEh) {
      // A new record at the end joins the last group with that group's own
      // key; no key is made up, and without the right to append nothing moves.
      TGroupDataTreeNodeEh* Group = Last->Parent();
      if (CanAppendByKey() && Group && Group->CanAppendDataRec())
        Group->AppendDataRec(IntMemTable(), DS);
      return 0;
    }
  }
  FCurGroupDataNode = Tree->FlatVisibleItem(Target);
  const Integer NewRow = Target + TopDataOffset();
  if (NewRow != Row() && NewRow < RowCount()) {
    InvalidateRow(Row());
    if (FCurGroupDataNode->NodeType() != dntDataSetRecordEh)
      HideEditor();
    MoveCurrentCell(std::max(Col(), FIndicatorOffset), NewRow, true, true);
    InvalidateRow(NewRow);
  }
  FSelRow = Row();
  SyncDataSetToGroupNode();
  return Target - Cur;
}

// ---------------------------------------------------------------------------
// Memory-table view events while grouping works.

// The grids taking a view event, and those a handler changed the table of
// meanwhile (never freed: a grid may take one at exit).
static std::vector<const TCustomDBGridEh*>& GridsInViewEvent()
{
  static auto* Grids = new std::vector<const TCustomDBGridEh*>;
  return *Grids;
}
static std::vector<const TCustomDBGridEh*>& GridsToRegroup()
{
  static auto* Grids = new std::vector<const TCustomDBGridEh*>;
  return *Grids;
}

void TCustomDBGridEh::GroupingMTViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum)
{
  // A handler the event runs (a group footer's) may post, append or cancel
  // in the table: the event that brings finds the tree half-changed, so it
  // is not taken piecemeal; the tree is made again from the table once the
  // first is done (its footers were short or doubled).
  auto& Running = GridsInViewEvent();
  if (std::find(Running.begin(), Running.end(), this) != Running.end()) {
    // The grid is noted once however many events arrive meanwhile, since a single rebuild from the
    // table takes them all in.
    if (std::find(GridsToRegroup().begin(), GridsToRegroup().end(), this) == GridsToRegroup().end())
      GridsToRegroup().push_back(this);
    return;
  }
  Running.push_back(this);
  // Both lists are cleared by comparing the pointer's value, without reading the grid. That still
  // works when a handler has freed the grid during the event.
  ScopeExit Done([&] {
    std::erase(Running, this);
    std::erase(GridsToRegroup(), this);
  });
  const THeld<TCustomDBGridEh> Held(this);
  TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
  const auto Rebuild = [&] {
    // While the tree is inside an update block it is left alone.
    if (Tree->UpdateCount() > 0)
      return;
    Tree->RebuildDataTreeEx(IntMemTable());
    if (!FInternalUpdatingDatasetPos) {
      // The lock keeps the dataset's position events from choosing a row during the relayout. The
      // current node is cleared because it belonged to the tree before the rebuild, and
      // GroupDataTreeChanged then finds the node again from the table's current row.
      ++FLockRowPosFromDatasetPos;
      ScopeExit Unlock([&] { --FLockRowPosFromDatasetPos; });
      FCurGroupDataNode = nullptr;
      GroupDataTreeChanged();
    }
  };
  // Changes of a single record are taken into the tree one by one, and any other event rebuilds it
  // whole. A move passes the old row first and the new one second, the reverse of this method's
  // own parameter order.
  switch (Event) {
  case mtRowInsertedEh: Tree->RecordInserted(RowNum); break;
  case mtRowChangedEh: Tree->RecordChanged(RowNum); break;
  case mtRowDeletedEh: Tree->RecordDeleted(RowNum); break;
  case mtRowMovedEh: Tree->RecordMoved(OldRowNum, RowNum); break;
  default: Rebuild(); break;
  }
  // A handler run by the rebuild may change the table again, so the request is looked for anew
  // after each pass. Three passes are the limit, which keeps a handler that posts on each rebuild
  // from looping without end.
  for (Integer Again = 0; Again < 3 && !Held.Gone() && IsGroupingWorks() && IntMemTable(); ++Again) {
    const auto It = std::find(GridsToRegroup().begin(), GridsToRegroup().end(), this);
    if (It == GridsToRegroup().end())
      break;
    // The request is removed before the rebuild, so that one made during it is entered afresh and
    // seen by the next pass.
    GridsToRegroup().erase(It);
    Rebuild();
  }
  if (!Held.Gone())
    InvalidateFooter();
}

// ---------------------------------------------------------------------------
// Heights.

Integer TCustomDBGridEh::CalcGroupNodeRowHeight(TGroupDataTreeNodeEh* Node)
{
  TCanvas* C = Canvas();
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer Extra = (Flat() ? 1 : 3) + Line;
  if (Node->NodeType() == dntDataGroupEh) {
    TGridDataGroupLevelEh* Level = Node->DataGroupLevel();
    if (!Level)
      return FStdDefaultRowHeight;
    const Integer TextH = GroupingTextHeight(C, Level->Font());
    // With neither lines nor a height set, the row fits its text: 16 pixels of text in a grid that
    // is not flat, with a one-pixel line, give 16 + 3 + 1 = 20. With 2 lines and a height of 4 the
    // result is 2 * 16 + 4 = 36 and no margin is added.
    if (Level->RowHeight() == 0 && Level->RowLines() == 0)
      return TextH + Extra;
    return Level->RowLines() * TextH + Level->RowHeight();
  }
  // Group footer rows end up here. One without items has no text to measure and takes the standard
  // row height.
  TGridDataGroupFooterEh* Footer = Node->DataGroupFooter();
  return Footer && Footer->ColumnItems()->Count() > 0 ? GroupFooterTextHeight(Footer) : FStdDefaultRowHeight;
}

// The tallest of a group footer's items, by the footer lines or height when
// set, else its text with the cell margins; the row's line excluded.
Integer TCustomDBGridEh::GroupFooterTextHeight(TGridDataGroupFooterEh* Footer)
{
  TCanvas* C = Canvas();
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer Extra = (Flat() ? 1 : 3) + Line;
  // Starting at 1 keeps the result above zero for a footer without items. For texts of 14 and 18
  // pixels in a flat grid with a one-pixel line the result is 18 + 2 = 20; with 2 footer lines and
  // a height of 3 it is 18 * 2 + 3 = 39.
  Integer Height = 1;
  for (Integer I = 0; I < Footer->ColumnItems()->Count(); ++I) {
    const Integer TextH = GroupingTextHeight(C, Footer->ColumnItem(I)->Font());
    if (FFooterParams->RowLines() > 0 || FFooterParams->RowHeight() > 0)
      Height = std::max(Height, TextH * FFooterParams->RowLines() + FFooterParams->RowHeight());
    else
      Height = std::max(Height, TextH + Extra);
  }
  return Height;
}

void TCustomDBGridEh::UpdateGroupFooterRowHeights()
{
  // Measuring goes through the canvas, so it waits until the window handle exists.
  if (!HandleAllocated() || !FDataGrouping)
    return;
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const auto Measure = [&](TGridDataGroupFootersEh* Footers) {
    for (Integer I = 0; I < Footers->VisibleItemsCount(); ++I) {
      TGridDataGroupFooterEh* F = Footers->GetVisibleFooter(I);
      // The stored height includes the row's line, unlike the height CalcGroupNodeRowHeight gives
      // for a tree node, so the two must not be mixed.
      F->FAutoCalcHeight = std::max(GroupFooterTextHeight(F) + Line, 1);
    }
  };
  Measure(FDataGrouping->Footers());
  for (Integer I = 0; I < FDataGrouping->GroupLevels()->Count(); ++I)
    Measure(FDataGrouping->GroupLevels()->GetItem(I)->UsedFooters());
}

Integer TCustomDBGridEh::CalcRecordRowHeight()
{
  Integer Height = FStdDefaultRowHeight;
  // With automatic fitting the tallest visible column decides, but never below the standard
  // height. Hidden columns do not count.
  if (FOptionsEh.Contains(dghAutoFitRowHeight))
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* C = Columns()->Columns(I);
      if (C->Visible())
        Height = std::max(Height, C->CalcRowHeight());
    }
  // The handler sees the fitted height and may change it. It may also alter the rows, which
  // GroupingViewRowLayout checks for after reading each height. Nothing of the grid is used here
  // once it returns.
  RaiseEvent(EventHolds(), OnGetRowHeight, this, Height);
  // A row keeps at least one pixel: a row of no height could not be reached.
  return std::max(Height, 1);
}

// ---------------------------------------------------------------------------
// Painting group rows, record indents and group footers.

bool TCustomDBGridEh::GroupRowHidesColumnLine(Integer ACol, Integer ARow)
{
  // Answers whether the vertical line to the right of a cell is left out because a group row runs
  // across it. The last visible column is excluded, so the line at the right end of the row stays.
  if (ACol < FIndicatorOffset || ACol >= LastVisibleGridCol())
    return false;
  TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(ARow - TopDataOffset());
  return Node && Node->NodeType() == dntDataGroupEh;
}

bool TCustomDBGridEh::DrawGroupedDataCell(Integer ACol, Integer ARow, Integer DataRow, TRect ARect,
                                          TGridDrawState State)
{
  // True means the cell has been dealt with here. False means nothing was drawn: the row has no
  // tree node, or the position has no column.
  TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(DataRow);
  if (!Node)
    return false;
  if (Node->NodeType() == dntDataGroupEh) {
    DrawGroupDataRow(ACol, ARow, ARect, State, Node);
    return true;
  }
  if (Node->NodeType() == dntDataGroupFooterEh) {
    DrawGroupFooterCell(ACol, ARow, ARect, State, Node);
    return true;
  }
  TColumnEh* Column = GridColumn(ACol);
  if (!Column)
    return false;
  // The first column's indent is drawn as its tree slots are.
  DrawColumnDataCell({ACol, ARow}, {ACol - FIndicatorOffset, DataRow}, Column, ARect, State);
  return true;
}

// Boxes of the enclosing groups, one per level: each in its group's colour,
// closed at the bottom where the next row leaves that group.
void TCustomDBGridEh::DrawGroupIndentBoxes(TRect ARect, TGroupDataTreeNodeEh* Node, Integer Levels, Integer NextRow)
{
  TCanvas* C = Canvas();
  TGroupDataTreeNodeEh* Next = GroupDataNodeOfRow(NextRow - TopDataOffset());
  const TColor LineColor = GridLineParams()->GetDataVertColor();
  // The tree level of the leftmost box. With shifting on, box 0 belongs to the group at level 1.
  // Without it the outermost level gets no box, and box 0 belongs to level 2.
  const Integer First = FDataGrouping->ShiftFolldataGroupRow() ? 1 : 2;
  for (Integer K = 0; K < Levels; ++K) {
    const TRect Box(ARect.Left + K * GroupLevelIndent, ARect.Top, ARect.Left + (K + 1) * GroupLevelIndent,
                    ARect.Bottom);
    // In a narrow first column the boxes that would begin past its right edge are left out.
    if (Box.Left >= ARect.Right)
      break;
    TGroupDataTreeNodeEh* A = AncestorAtLevel(Node, K + First);
    C->Brush()->SetColor(A && A->DataGroupLevel() ? A->DataGroupLevel()->Color() : Color());
    C->FillRect(Box);
    C->Pen()->SetColor(LineColor);
    C->Pen()->SetWidth(1);
    C->MoveTo(Box.Right - 1, Box.Top);
    C->LineTo(Box.Right - 1, Box.Bottom);
    // The bottom line is also drawn when there is no next row or no group at this level. Otherwise
    // the box stays open and joins the one in the row below.
    if (!Next || !A || !NodeInSubtree(Next, A)) {
      C->MoveTo(Box.Left, Box.Bottom - 1);
      C->LineTo(Box.Right, Box.Bottom - 1);
    }
  }
}

void TCustomDBGridEh::DrawGroupLevelsIndent(Integer ARow, TRect ARect, TGroupDataTreeNodeEh* Node)
{
  // The whole area is filled first, because the boxes cover whole steps of 18 pixels and any
  // remainder to their right would keep its old content.
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ARect);
  DrawGroupIndentBoxes(ARect, Node, FExtraFirstColumnWidth / GroupLevelIndent, ARow + 1);
}

bool TCustomDBGridEh::HighlightGroupDataCellColor(Integer DataCol, Integer DataRow, const String& Value,
                                                  TGridDrawState AState, TColor& AColor, TFont* AFont)
{
  (void)DataCol;
  (void)Value;
  if (UpdateLock() > 0)
    return false;
  // The current row counts as selected even without the focus. Other selected cells need
  // dgAlwaysShowSelection, or the focus together with dghHighlightFocus.
  const bool Current = DataRow + TopDataOffset() == Row();
  const bool Selected = Current || (AState.Contains(gdSelected) &&
                                    (FOptions.Contains(dgAlwaysShowSelection) ||
                                     (Focused() && FOptionsEh.Contains(dghHighlightFocus))));
  if (!Selected)
    return false;
  // The font is changed in place, so callers must pass a working copy such as FCellFont and not
  // the font of a level or a column. When the method returns false, colour and font are as they
  // came in.
  if (Focused()) {
    AColor = FStyle ? FStyle->GetSelectionColor() : clHighlight;
    AFont->SetColor(FStyle ? FStyle->GetSelectionFontColor() : clHighlightText);
  } else if (Current) {
    AColor = FStyle ? FStyle->GetSelectionInactiveColor() : clBtnFace;
    AFont->SetColor(FStyle ? FStyle->GetSelectionFontColor() : clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// The left and right ends of a row's shown data cells.
static void DataRowSpan(TCustomDBGridEh* Grid, Integer ARow, Integer& Left, Integer& Right)
{
  // -1 says that the row has no shown data column. Columns of no width and cells scrolled out of
  // view are skipped, so the span covers what is really on the screen.
  Left = -1;
  Right = -1;
  for (Integer C = Grid->IndicatorOffset(); C < Grid->ColCount(); ++C) {
    if (Grid->ColWidths(C) <= 0)
      continue;
    const TRect R = Grid->CalcCellRect(C, ARow);
    if (R.Right <= R.Left)
      continue;
    if (Left < 0 || R.Left < Left)
      Left = R.Left;
    Right = std::max(Right, R.Right);
  }
}

void TCustomDBGridEh::DrawGroupDataRow(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                       TGroupDataTreeNodeEh* Node)
{
  (void)ACol;
  // A group row spans every column and is painted once a pass.
  if (std::find(FDrawnGroupList.begin(), FDrawnGroupList.end(), Node) != FDrawnGroupList.end())
    return;
  // The drawing of one group row is asked for once per column cell. The first call paints the full
  // width and notes the node, and the later ones find it there and return.
  FDrawnGroupList.push_back(Node);
  TGridDataGroupLevelEh* Level = Node->DataGroupLevel();
  if (!Level)
    return;
  TCanvas* C = Canvas();
  Integer Left = 0;
  Integer Right = 0;
  DataRowSpan(this, ARow, Left, Right);
  if (Left < 0)
    return;
  const TRect R(Left, ARect.Top, Right, ARect.Bottom);
  // The enclosing groups lie to the left of this row's own sign: at level 3 they take (3 - 1) * 18
  // = 36 pixels, and the row's own colour starts after them.
  const Integer Outer = (Node->Level() - 1) * GroupLevelIndent;
  DrawGroupIndentBoxes(TRect(R.Left, R.Top, R.Left + Outer, R.Bottom), Node, Node->Level() - 1, ARow + 1);
  Integer X = R.Left + Outer;

  // The level's font is copied, so the highlighting and the handlers below change the copy and
  // leave the level as it is.
  FCellFont->Assign(Level->Font());
  TColor Background = Level->Color();
  const Integer DataRow = ARow - TopDataOffset();
  if (ARow == Row())
    State.Include(gdSelected);
  HighlightGroupDataCellColor(-1, DataRow, String(), State, Background, FCellFont.get());
  TGroupRowParamsEh Params;
  Params.FColor = Background;
  Params.FFont = FCellFont.get();
  // The handlers may free or lay out anew the grid, the grouping, its tree
  // or the data: the row is drawn no further then.
  const THeld<TGroupDataTreeNodeEh> HeldNode(Node);
  // The order of the tests matters. The node is checked for being gone first, because the last
  // test reads its level. A node that now stands on another row also ends the drawing.
  const auto Lost = [&] {
    return HeldNode.Gone() || PaintOvertaken() || !FDataGrouping->IsGroupingWorks() ||
           GroupDataNodeOfRow(DataRow) != Node || Node->DataGroupLevel() != Level;
  };
  Params.FGroupRowText = Level->GetGroupRowText(Node);
  if (Lost())
    return;
  // From here on the drawing uses Params and no longer the level. The handler receives a pointer
  // to it and can replace text, colour and font.
  Params.FState = State;
  if (!RaiseEvent(EventHolds(), OnDataGroupGetRowParams, this, Node, &Params) || Lost())
    return;

  TGridGroupLinePenEh* Pen = FDataGrouping->GroupRowDefValues()->BottomLine();
  const Integer LineW = std::max(Pen->Width(), 0);
  const TRect Body(X, R.Top, R.Right, R.Bottom - LineW);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Params.FColor);
  C->FillRect(Body);

  // The sign box.
  const TRect Sign(X, Body.Top, X + GroupLevelIndent, Body.Bottom);
  C->Pen()->SetColor(Params.FFont->Color());
  DrawTreeNodeGlyphEh(C, Sign, Node->Expanded() ? 4 : 9, 0, 1, 1, false, false,
                      FTreeViewParams->GetActualGlyphStyle());
  X += GroupLevelIndent;

  // The group's own footer values may stand in the row at their columns.
  Integer CaptionRight = R.Right;
  TGroupDataTreeNodeEh* Footer = Node->FooterItemCount() > 0 ? Node->GetFooterItem(0) : nullptr;
  // Just the group's first footer can be shown inside the group row. The first visible column gets
  // no value, because the sign and the caption start there.
  if (Level->FooterInGroupRow() && Footer && Footer->DataGroupFooter() && Footer->DataGroupFooter()->Visible()) {
    TColumnEh* First = FirstVisibleColumn();
    TGridDataGroupFooterEh* Def = Footer->DataGroupFooter();
    for (Integer I = 0; I < Columns()->Count() && I < Def->ColumnItems()->Count(); ++I) {
      TColumnEh* Column = Columns()->Columns(I);
      TGridDataGroupFooterColumnItemEh* Item = Def->ColumnItem(I);
      if (!Column->Visible() || Column == First || Item->ValueType() == gfvNonEh)
        continue;
      const TRect Cell = CalcCellRect(DataColToGridCol(I), ARow);
      if (Cell.Right <= Cell.Left)
        continue;
      // The caption ends where the leftmost footer value begins. With values shown at 200 and 320
      // it is clipped at 200.
      CaptionRight = std::min(CaptionRight, Cell.Left);
      const String Text = Item->ConvertToDisplayText(Item->AggrValue(Footer));
      C->Font()->Assign(Params.FFont);
      C->Brush()->SetColor(Params.FColor);
      WriteCellText(Column, C, TRect(Cell.Left, Body.Top, Cell.Right, Body.Bottom), false, 2, Flat() ? 1 : 2, Text,
                    Item->Alignment(), tlTop, false, true, 0, 0, true);
    }
  }

  // The caption.
  C->Font()->Assign(Params.FFont);
  C->Brush()->SetColor(Params.FColor);
  // The first value may lie left of the point where the caption starts. Taking the larger number
  // keeps the rectangle from getting a negative width.
  const TRect Text(X, Body.Top, std::max(X, CaptionRight), Body.Bottom);
  C->TextRect(Text, Text.Left + 2, Text.Top + (Flat() ? 1 : 2), Params.FGroupRowText);

  // The line under the row.
  if (LineW > 0) {
    // The line's own colour applies when one is set, and clDefault takes the colour of the grid's
    // horizontal data lines.
    const TColor LineColor = Pen->Color() == clDefault ? GridLineParams()->GetDataHorzColor() : Pen->Color();
    C->Brush()->SetColor(LineColor);
    C->FillRect(TRect(R.Left + Outer, R.Bottom - LineW, R.Right, R.Bottom));
    // Under an open group the first 18 pixels of the line are painted over in the level's colour.
    // The rows below start with an indent box of the same colour at the same place, so header and
    // box look joined.
    if (Node->Expanded() && FDataGrouping->ShiftFolldataGroupRow()) {
      C->Brush()->SetColor(Level->Color());
      C->FillRect(TRect(R.Left + Outer, R.Bottom - LineW, R.Left + Outer + GroupLevelIndent, R.Bottom));
    }
  }
  if (ARow == Row() && Focused() && !ComponentState().Contains(csDesigning))
    C->DrawFocusRect(TRect(R.Left + Outer, R.Top, R.Right, R.Bottom - LineW));
}

void TCustomDBGridEh::DrawGroupFooterIndent(Integer ARow, TRect ARect, TGroupDataTreeNodeEh* Node)
{
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ARect);
  // The number of boxes follows from the width passed in: 36 pixels give two. An area cut short by
  // a narrow column gives fewer boxes.
  DrawGroupIndentBoxes(ARect, Node, ARect.Width() / GroupLevelIndent, ARow + 1);
}

void TCustomDBGridEh::DrawGroupFooterCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                          TGroupDataTreeNodeEh* Node)
{
  TCanvas* C = Canvas();
  TColumnEh* Column = GridColumn(ACol);
  TGridDataGroupFooterEh* Def = Node->DataGroupFooter();
  if (!Column || !Def) {
    C->Brush()->SetColor(Color());
    C->FillRect(ARect);
    return;
  }
  if (Column == FirstVisibleColumn()) {
    // With shifting on, a footer at level 3 is indented (3 - 1) * 18 = 36 pixels, and without it
    // (3 - 2) * 18 = 18. The lower bound of 0 serves the outermost level, where the second form
    // would go negative.
    const Integer Indent = std::max(Node->Level() - (FDataGrouping->ShiftFolldataGroupRow() ? 1 : 2), 0) *
                           GroupLevelIndent;
    if (Indent > 0) {
      DrawGroupFooterIndent(ARow, TRect(ARect.Left, ARect.Top, std::min(ARect.Left + Indent, ARect.Right),
                                        ARect.Bottom),
                            Node);
      // The rest of the method draws in the part right of the indent, which is empty when the
      // column is no wider than the indent.
      ARect.Left = std::min(ARect.Left + Indent, ARect.Right);
    }
  }
  const Integer Index = Column->Index();
  // The item of this column, wherever the columns were moved since.
  const Integer At = Def->ColumnItems()->ItemIndexByColumn(Column);
  TGridDataGroupFooterColumnItemEh* Item = At >= 0 ? Def->ColumnItem(At) : nullptr;
  // A column without a footer item is still painted, in the footer's own font and colour, with an
  // empty value and text.
  FCellFont->Assign(Item ? Item->Font() : Def->Font());
  TColor Background = Item ? Item->Color() : Def->Color();
  const Variant Value = Item ? Item->AggrValue(Node) : Variant();
  // The handlers may free the column, the footer or the grid, or lay the
  // grouping out anew: the cell is drawn no further then.
  const THeld<TColumnEh> HeldColumn(Column);
  const THeld<TGroupDataTreeNodeEh> HeldNode(Node);
  const THeld<TGridDataGroupFooterColumnItemEh> HeldItem(Item);
  const Integer DataRow = ARow - TopDataOffset();
  // A missing item is a normal case, so HeldItem is asked just when there was an item to begin
  // with. The node is also compared with the one now on this row, which catches a regroup that
  // kept the node but moved it.
  const auto Lost = [&] {
    return HeldColumn.Gone() || HeldNode.Gone() || (Item && HeldItem.Gone()) || PaintOvertaken() ||
           !FDataGrouping->IsGroupingWorks() || GroupDataNodeOfRow(DataRow) != Node;
  };
  // The conversion can run the column's and the grid's display handlers, so Lost is asked right
  // after it and again after the parameter event.
  String Text = Item ? Item->ConvertToDisplayText(Value) : String();
  if (Lost())
    return;
  if (ARow == Row())
    State.Include(gdSelected);
  HighlightGroupDataCellColor(Index, ARow - TopDataOffset(), Text, State, Background, FCellFont.get());
  TGroupFooterParamsEh Params;
  Params.FColor = Background;
  Params.FFont = FCellFont.get();
  Params.FState = State;
  Params.FText = Text;
  Params.FValue = Value;
  if (!RaiseEvent(EventHolds(Column), OnDataGroupGetFooterParams, this, Node, &Params, Item) || Lost())
    return;
  // The cell is painted from Params, so whatever the handler changed in text, font or colour takes
  // effect. The item is asked once more, for its alignment.
  C->Font()->Assign(Params.FFont);
  C->Brush()->SetColor(Params.FColor);
  WriteCellText(Column, C, ARect, true, 2, Flat() ? 1 : 2, Params.FText,
                Item ? Item->Alignment() : taRightJustify, Column->Layout(), false, true, 0, 0, true);
}

// ---------------------------------------------------------------------------
// The grouping panel.

static String LevelCaption(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  // The layout measures this caption and the painting writes it. Both must go through here, or a
  // caption changed by the grid's centre would not fit its box.
  String Caption = Column->Title()->Caption();
  if (Grid->Center())
    Grid->Center()->GetColumnGroupingCaption(Grid, Column, Caption);
  return Caption;
}

void TCustomDBGridEh::LayoutGroupPanel()
{
  Integer Height = 0;
  if (FDataGrouping->GroupPanelVisible()) {
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    const Integer O = C->TextWidth(QStringLiteral("o"));
    const Integer TextH = C->TextHeight(QStringLiteral("Wg"));
    const Integer TitleH = GroupingTextHeight(C, FTitleParams->Font());
    // With a title row of 20 pixels and title text of 16 the box is min(20, 16 + 7) + 2 = 22 high.
    // A tall title row of several lines does not make the boxes taller than one line of text
    // needs.
    const Integer BoxH = std::min(std::max(FTitleRowHeight, 1), TitleH + 7) + 2;
    // GroupingTextHeight has left the title font on the canvas, and the captions are measured and
    // drawn in the grid's font.
    C->Font()->Assign(Font());
    Integer X = O;
    Integer Y = (2 * O) / 3;
    Integer Bottom = -1;
    for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
      TDBGridEhDataGroupLevelEh* Level = FDataGrouping->ActiveLevel(I);
      TColumnEh* Column = Level->Column();
      if (!Column)
        continue;
      // Of the added width, 16 pixels are the space that DrawGroupPanelLevelTitle keeps free for
      // the sort marker.
      const Integer W = C->TextWidth(LevelCaption(this, Column)) + 7 + 16;
      // The rectangles are counted from the panel's own corner, and the painting adds the position
      // of its area. The boxes form a staircase: with a box height of 22 and the first one at 4,
      // the second starts at 4 + 22 / 2 = 15.
      Level->FGroupPanelRect = TRect(X, Y, X + W, Y + BoxH);
      Bottom = Y + BoxH;
      X += W + (2 * O) / 3;
      Y += BoxH / 2;
    }
    // Two such boxes end at 15 + 22 = 37, which makes the panel 42 pixels high. Without a box
    // there is room for one line of hint text.
    Height = Bottom >= 0 ? Bottom + 5 : (2 * O) / 3 + TextH + 8;
  }
  FGroupPanelHeight = Height;
  FDataGrouping->FTop = 0;
  UpdateOutBoundaryTopIndent();
  Invalidate();
}

// The search panel, when at the top, stands above the grouping panel.
void TCustomDBGridEh::UpdateOutBoundaryTopIndent()
{
  const Integer Height = SearchPanelTopHeight() + FGroupPanelHeight;
  // The indent is set just when it changes, so a layout that keeps the panel's height does not
  // disturb the grid.
  if (OutBoundaryData()->TopIndent() != Height)
    OutBoundaryData()->SetTopIndent(Height);
}

Integer TCustomDBGridEh::GroupPanelLevelAt(TPoint Pos)
{
  // The result is an index among the active levels, or -1 for a point outside the panel or between
  // the boxes.
  if (FGroupPanelHeight <= 0 || Pos.Y >= FGroupPanelHeight)
    return -1;
  for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I)
    if (PtInRect(FDataGrouping->ActiveGroupLevels(I)->FGroupPanelRect, Pos))
      return I;
  return -1;
}

// Before the first box whose middle lies right of X, else after the last.
Integer TCustomDBGridEh::GroupPanelDropIndex(Integer X)
{
  // For boxes from 6 to 86 and from 90 to 170 the middles are 46 and 130. X = 100 therefore gives
  // 1, X = 150 gives 2, and an empty panel gives 0.
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  for (Integer I = 0; I < N; ++I) {
    const TRect& R = FDataGrouping->ActiveGroupLevels(I)->FGroupPanelRect;
    if ((R.Left + R.Right) / 2 > X)
      return I;
  }
  return N;
}

void TCustomDBGridEh::InsertGroupLevel(TColumnEh* Column, Integer Index)
{
  if (!Column)
    return;
  for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I)
    if (FDataGrouping->ActiveLevel(I)->Column() == Column) {
      // A column that already groups is moved, not added twice. Index was counted with its box
      // still in place, so a target behind it drops by one: from 0, dropped at 2, it goes to
      // position 1.
      MoveGroupLevel(I, Index > I ? Index - 1 : Index);
      return;
    }
  // Raised before anything is changed, so a refused column leaves levels and columns as they were.
  if (FCenter && !FCenter->ColumnValueTypeIsComparable(this, Column))
    throw Exception(GridLibLanguageConsts()->GroupingByThisColumnIsNotPossibleEh());
  TGridDataGroupLevelsEh* Levels = FDataGrouping->GroupLevels();
  // The new level goes before the level now at Index among the active ones.
  const Integer At = Index < FDataGrouping->ActiveGroupLevelsCount()
                       ? FDataGrouping->ActiveGroupLevels(Index)->Index()
                       : Levels->Count();
  Levels->BeginUpdate();
  {
    // The new level has no column until SetColumn has run, so both steps belong in one update
    // block. ScopeExit closes the block when SetColumn raises as well.
    ScopeExit End([&] { Levels->EndUpdate(); });
    auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(Levels->Insert(At));
    Level->SetColumn(Column);
  }
  Integer Shown = 0;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    Shown += Columns()->Columns(I)->Visible() ? 1 : 0;
  // The grouped column is hidden, since its value already stands in the group rows. The count
  // includes the column itself when it is visible, so the last visible column is kept.
  if (Shown > 1)
    Column->SetVisible(false);
  LayoutGroupPanel();
}

// A level box dragged out of the panel onto the grid: the grouping by that
// column ends and the column is shown again where it was dropped.
void TCustomDBGridEh::RemoveGroupLevelToGrid(Integer LevelIndex, Integer X, Integer Y)
{
  if (LevelIndex < 0 || LevelIndex >= FDataGrouping->ActiveGroupLevelsCount())
    return;
  TGridDataGroupLevelEh* Level = FDataGrouping->ActiveGroupLevels(LevelIndex);
  TColumnEh* Column = FDataGrouping->ActiveLevel(LevelIndex)->Column();
  // The row detail panel is closed before columns and rows change beneath it.
  if (FRowDetailPanel->Visible())
    FRowDetailPanel->SetVisible(false);
  Columns()->BeginUpdate();
  {
    ScopeExit End([&] { Columns()->EndUpdate(); });
    if (Column) {
      const TGridCoord Cell = MouseCoord(X, Y);
      // A drop left of the data columns gives no target and keeps the column's place. Otherwise,
      // taking the column out shifts those behind it: from index 1 to before index 4 it ends at 3,
      // while from 6 to before 2 it ends at 2.
      TColumnEh* Target = Cell.X >= FIndicatorOffset ? GridColumn(Cell.X) : nullptr;
      // Before the title it was dropped on.
      if (Target && Target != Column)
        Column->SetIndex(Column->Index() < Target->Index() ? Target->Index() - 1 : Target->Index());
      Column->SetVisible(true);
    }
  }
  // LevelIndex counts the active levels, so the level's own index in the collection is used for
  // the deletion.
  FDataGrouping->GroupLevels()->Delete(Level->Index());
  LayoutGroupPanel();
}

void TCustomDBGridEh::MoveGroupLevel(Integer FromIndex, Integer ToIndex)
{
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  ToIndex = std::clamp(ToIndex, 0, N - 1);
  if (FromIndex < 0 || FromIndex >= N || FromIndex == ToIndex)
    return;
  TGridDataGroupLevelEh* Moved = FDataGrouping->ActiveGroupLevels(FromIndex);
  // Both positions are among the active levels. SetIndex works on the full collection, so the
  // target is translated through the level that holds that place now.
  Moved->SetIndex(FDataGrouping->ActiveGroupLevels(ToIndex)->Index());
  LayoutGroupPanel();
}

void TCustomDBGridEh::DrawGroupPanelLevelTitle(Integer LevelIndex, TRect ARect)
{
  TDBGridEhDataGroupLevelEh* Level = FDataGrouping->ActiveLevel(LevelIndex);
  TColumnEh* Column = Level->Column();
  if (!Column)
    return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(GridLineParams()->GetDarkColor());
  C->FrameRect(ARect);
  const TRect Inner(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
  // The box looks pressed just between the mouse press and its release. While it is dragged the
  // state is another one and it keeps the title's colour.
  const bool Pressed = FPressedDataGroupLevelIdx == LevelIndex && FDBGridEhState == dgsGroupPanelTitleDown;
  C->Brush()->SetColor(Pressed ? clBtnShadow : Column->Title()->Color());
  C->FillRect(Inner);
  C->Font()->Assign(Font());
  const Integer TextH = C->TextHeight(QStringLiteral("Wg"));
  // The text is clipped 16 pixels before the right edge, so a long caption does not run under the
  // sort marker.
  C->TextRect(TRect(Inner.Left, Inner.Top, Inner.Right - 16, Inner.Bottom), Inner.Left + 3,
              Inner.Top + (Inner.Height() - TextH) / 2, LevelCaption(this, Column));
  if (FStyle) {
    const TSortMarkerStyleEh MarkerStyle = FTitleParams->SortMarkerStyle();
    const TSize S = FStyle->GetSortMarkerSize(C, MarkerStyle);
    const TPoint Centre(Inner.Right - 9, (Inner.Top + Inner.Bottom) / 2);
    // Far edges are computed from near edges plus the full size, so a marker of odd size keeps it:
    // a width of 7 runs from 3 left of the centre to 4 right of it.
    const TRect M(Centre.X - S.cx / 2, Centre.Y - S.cy / 2, Centre.X - S.cx / 2 + S.cx, Centre.Y - S.cy / 2 + S.cy);
    FStyle->DrawSortMarker(C, MarkerStyle, Column, Level->SortOrder() == soAscEh ? smUpEh : smDownEh, false, M);
  }
}

void TCustomDBGridEh::DrawTopOutBoundaryData(TRect ARect)
{
  if (!FDataGrouping || !FDataGrouping->GroupPanelVisible() || FGroupPanelHeight <= 0) {
    inherited::DrawTopOutBoundaryData(ARect);
    return;
  }
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FDataGrouping->GroupPanel()->Color());
  C->FillRect(ARect);
  C->Pen()->SetColor(FTitleParams->GetHorzLineColor());
  C->Pen()->SetWidth(1);
  C->MoveTo(ARect.Left, ARect.Bottom - 1);
  C->LineTo(ARect.Right, ARect.Bottom - 1);
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  if (N == 0) {
    C->Font()->Assign(Font());
    C->Font()->SetColor(MixColorsByPercentEh(GridLineParams()->GetDarkColor(), Font()->Color(), 50));
    C->Brush()->SetStyle(bsClear);
    const Integer H = FGroupPanelHeight;
    C->TextOut(ARect.Left + H / 6, ARect.Top + H / 6, GridLibLanguageConsts()->GroupingPanelText());
    C->Brush()->SetStyle(bsSolid);
  }
  for (Integer I = 0; I < N; ++I) {
    // The stored boxes start from the panel's corner and are shifted to where the area is really
    // painted.
    const TRect R = FDataGrouping->ActiveGroupLevels(I)->FGroupPanelRect;
    DrawGroupPanelLevelTitle(I, TRect(R.Left + ARect.Left, R.Top + ARect.Top, R.Right + ARect.Left,
                                      R.Bottom + ARect.Top));
    if (I + 1 < N) {
      // A connector from under this box down and across to the next.
      const TRect Next = FDataGrouping->ActiveGroupLevels(I + 1)->FGroupPanelRect;
      // The line leaves this box 8 pixels left of its right edge, goes down to the middle of the
      // next box and then across to its left edge. The staircase from LayoutGroupPanel leaves the
      // space for it.
      const Integer X = ARect.Left + R.Right - 8;
      const Integer Y = ARect.Top + (Next.Top + Next.Bottom) / 2;
      C->Pen()->SetColor(GridLineParams()->GetDarkColor());
      C->MoveTo(X, ARect.Top + R.Bottom);
      C->LineTo(X, Y);
      C->LineTo(ARect.Left + Next.Left, Y);
    }
  }
  // An X of -1 means that no drop place is shown. GroupPanelMouseMove sets it when the pointer
  // leaves the panel, and GroupPanelMouseUp when the drag ends.
  if (FGroupPanelMoveLinePos.X >= 0) {
    // Where a dragged title or box would land.
    C->Font()->Assign(Font());
    const Integer Len = C->TextHeight(QStringLiteral("Wg")) + 3;
    C->Brush()->SetColor(clBlack);
    C->FillRect(TRect(FGroupPanelMoveLinePos.X - 1, FGroupPanelMoveLinePos.Y, FGroupPanelMoveLinePos.X + 1,
                      FGroupPanelMoveLinePos.Y + Len));
  }
}

// The move line before box Index (after the last for the count).
static TPoint GroupPanelLinePos(TDBGridEhDataGroupsEh* Groups, Integer Index, Integer O)
{
  // O is the width of the letter o, and the line stands half of it outside the box. With O at 6, a
  // box starting at 90 gives 87, and behind a last box ending at 170 it stands at 173.
  const Integer N = Groups->ActiveGroupLevelsCount();
  if (N == 0)
    return TPoint(O - O / 2, (2 * O) / 3);
  if (Index < N) {
    const TRect& R = Groups->ActiveGroupLevels(Index)->FGroupPanelRect;
    return TPoint(R.Left - O / 2, R.Top);
  }
  const TRect& R = Groups->ActiveGroupLevels(N - 1)->FGroupPanelRect;
  return TPoint(R.Right + O / 2, R.Top);
}

bool TCustomDBGridEh::GroupPanelMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (!FDataGrouping->GroupPanelVisible() || Y >= FGroupPanelHeight || Y < 0)
    return false;
  // Any press inside the panel is reported as taken, also one with another button, a double press
  // or one between the boxes, so the grid does not treat it as a press on a cell.
  if (Button != mbLeft || Shift.Contains(ssDouble))
    return true;
  const Integer Index = GroupPanelLevelAt(TPoint(X, Y));
  if (Index < 0)
    return true;
  TDBGridEhDataGroupLevelEh* Level = FDataGrouping->ActiveLevel(Index);
  // The title's own setting is the starting value, which CheckTitleButton may change. A box that
  // acts as a button waits for the release to sort, and any other one starts to be dragged at
  // once.
  bool Button3 = Level->Column()->Title()->TitleButton();
  CheckTitleButton(Level->Column()->Index(), Button3);
  FGroupPanelPressPos = TPoint(X, Y);
  FPressedDataGroupLevelIdx = Index;
  SetMouseCapture(true);
  if (Button3) {
    FDBGridEhState = dgsGroupPanelTitleDown;
    Invalidate();
  } else {
    StartGroupPanelTitleMoving(Index, Level->Column());
  }
  return true;
}

void TCustomDBGridEh::StartGroupPanelTitleMoving(Integer LevelIndex, TColumnEh* Column)
{
  // CancelMode ends whatever mode is running, so it has to come before the new state and the mouse
  // capture are set.
  CancelMode();
  FGroupDataMovingIndex = LevelIndex;
  FGroupDataMovingColumn = Column;
  FDBGridEhState = dgsGroupPanelTitleMoving;
  SetMouseCapture(true);
}

bool TCustomDBGridEh::GroupPanelMouseMove(TShiftState Shift, Integer X, Integer Y)
{
  (void)Shift;
  // Two drags show a line in the panel: a level's box, and a column title that the grid itself is
  // moving while the panel is visible.
  const bool Dragging = FDBGridEhState == dgsGroupPanelTitleMoving ||
                        (GridState() == gsColMovingEh && FDataGrouping->GroupPanelVisible());
  if (!Dragging) {
    if (FDBGridEhState == dgsGroupPanelTitleDown)
      return true;
    return false;
  }
  TPoint Pos(-1, -1);
  if (Y >= 0 && Y < FGroupPanelHeight) {
    Canvas()->Font()->Assign(Font());
    Pos = GroupPanelLinePos(FDataGrouping.get(), GroupPanelDropIndex(X), Canvas()->TextWidth(QStringLiteral("o")));
  }
  // The grid is repainted just when the drop place changes, not on each mouse move.
  if (!(Pos == FGroupPanelMoveLinePos)) {
    FGroupPanelMoveLinePos = Pos;
    Invalidate();
  }
  // For a moved column title the answer is false although the line was updated, so the grid goes
  // on with its own column move.
  return FDBGridEhState == dgsGroupPanelTitleMoving;
}

bool TCustomDBGridEh::GroupPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  (void)Button;
  (void)Shift;
  const bool InPanel = FDataGrouping->GroupPanelVisible() && Y >= 0 && Y < FGroupPanelHeight;
  // The line goes away whatever the release leads to, and InPanel is worked out from the pointer,
  // not from the line.
  FGroupPanelMoveLinePos = TPoint(-1, -1);
  if (FDBGridEhState == dgsGroupPanelTitleDown) {
    const Integer Index = FPressedDataGroupLevelIdx;
    // State, index and capture are cleared before the title click is raised, so its handlers find
    // the grid in its normal mode. Index keeps the pressed box for the test below.
    FDBGridEhState = dgsNormal;
    FPressedDataGroupLevelIdx = -1;
    SetMouseCapture(false);
    // The click counts when it is released on the box it was pressed on. Sliding off the box first
    // cancels it.
    if (Index >= 0 && Index == GroupPanelLevelAt(TPoint(X, Y))) {
      TDBGridEhDataGroupLevelEh* Level = FDataGrouping->ActiveLevel(Index);
      TitleBtnClick(Level->Column()->Index(), Level->Column());
      Level->SetSortOrder(Level->SortOrder() == soAscEh ? soDescEh : soAscEh);
      // The new order puts the groups on other rows, so the current cell is moved to where its
      // node now stands.
      SetCurGroupDataNodeVisibleAncestor(FCurGroupDataNode);
    }
    Invalidate();
    return true;
  }
  if (FDBGridEhState == dgsGroupPanelTitleMoving) {
    const Integer From = FGroupDataMovingIndex;
    FDBGridEhState = dgsNormal;
    FGroupDataMovingIndex = -1;
    FGroupDataMovingColumn = nullptr;
    FPressedDataGroupLevelIdx = -1;
    SetMouseCapture(false);
    if (InPanel) {
      // The two drop places next to the dragged box are From and From + 1, and both mean it stays.
      // Further right the index drops by one, because the box leaves its old place: from 0,
      // dropped at 2, it goes to 1.
      const Integer Drop = GroupPanelDropIndex(X);
      // Dropped back on its own place: nothing changes.
      if (Drop != From && Drop != From + 1)
        MoveGroupLevel(From, Drop > From ? Drop - 1 : Drop);
    } else if (PtInRect(ClientRect(), TPoint(X, Y))) {
      // Reached when the box is released over the grid below the panel. A release outside the
      // client area leaves the grouping as it is.
      RemoveGroupLevelToGrid(From, X, Y);
    }
    Invalidate();
    return true;
  }
  if (GridState() == gsColMovingEh && InPanel) {
    // A title dropped on the panel groups by its column instead of moving it.
    TColumnEh* Column = GridColumn(MoveFromIndex());
    // The column was looked up while the move was still running. The grid's own move is then ended
    // completely before the level is inserted, because InsertGroupLevel raises for a column that
    // cannot be grouped and no drag may be left hanging.
    HideMoveLine();
    SetGridTimer(false, 0);
    FGridState = gsNormalEh;
    SetMouseCapture(false);
    Invalidate();
    InsertGroupLevel(Column, GroupPanelDropIndex(X));
    return true;
  }
  return false;
}

bool TCustomDBGridEh::GroupSignHit(TGroupDataTreeNodeEh* Node, TRect CellRect, Integer X)
{
  Integer Left = 0;
  Integer Right = 0;
  // The row is found again from a point just inside the cell, since the shown span is computed per
  // row.
  DataRowSpan(this, CellRect.Top >= 0 ? MouseCoord(CellRect.Left + 1, CellRect.Top + 1).Y : 0, Left, Right);
  // With the span starting at 12, a group of level 2 has its sign from 30 up to, but not
  // including, 48. This matches the box that DrawGroupDataRow paints.
  const Integer SignLeft = Left + (Node->Level() - 1) * GroupLevelIndent;
  return X >= SignLeft && X < SignLeft + GroupLevelIndent;
}

bool TCustomDBGridEh::GroupRowMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (!IsGroupingWorks() || Button != mbLeft)
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount())
    return false;
  TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(Cell.Y - TopDataOffset());
  // Record rows and footer rows are left to the grid's normal mouse handling, as is any button but
  // the left one.
  if (!Node || Node->NodeType() != dntDataGroupEh)
    return false;
  GroupDataRowMouseDown(Button, Shift, Node, X, Y);
  return true;
}

// A press on a group row makes it current; on its sign, or a double
// press, it opens or closes.
void TCustomDBGridEh::GroupDataRowMouseDown(TMouseButton Button, TShiftState Shift, TGroupDataTreeNodeEh* Node,
                                            Integer X, Integer Y)
{
  (void)Button;
  // The cell is read before the node is made current, because that may scroll the grid and put
  // another cell under the pointer.
  const TGridCoord Cell = MouseCoord(X, Y);
  // Edited text is written into the record before the editor is hidden and the dataset moves on to
  // the group's first record.
  DataLink()->UpdateRecord();
  HideEditor();
  SetCurGroupDataNode(Node, true);
  if (Shift.Contains(ssDouble) || GroupSignHit(Node, CalcCellRect(Cell.X, Cell.Y), X))
    Node->SetExpanded(!Node->Expanded());
}

// A press on a group row's indicator selects its records, or, when any of
// them is selected, unselects them all; on a footer's it does nothing.
bool TCustomDBGridEh::IndicatorGroupRowMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Without an indicator column there is nothing to press. A hit on a group or footer row is
  // reported as taken, while a record's indicator keeps its usual behaviour.
  if (!IsGroupingWorks() || FIndicatorOffset == 0)
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0 || Cell.X >= FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount())
    return false;
  TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(Cell.Y - TopDataOffset());
  if (!Node || Node->NodeType() == dntDataSetRecordEh)
    return false;
  if (Node->NodeType() == dntDataGroupEh)
    ToggleGroupDataNodeSelection(Button, Shift, Node, Cell, X, Y);
  return true;
}

void TCustomDBGridEh::ToggleGroupDataNodeSelection(TMouseButton Button, TShiftState Shift,
                                                   TGroupDataTreeNodeEh* Node, TGridCoord Cell, Integer X, Integer Y)
{
  (void)Button;
  (void)Shift;
  (void)Cell;
  (void)X;
  (void)Y;
  IMemTableEh* Table = IntMemTable();
  // Needs multiple selection with record bookmarks allowed and open data; otherwise the press
  // leaves the selection as it is.
  if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(gstRecordBookmarks) || !Table ||
      !DataLink()->Active())
    return;
  std::vector<TBookmark> Marks;
  bool AnySelected = false;
  // Walks the tree itself and not the list of shown rows, so records in collapsed and nested
  // groups are included. It just collects marks here, because selecting or unselecting depends on
  // all of them.
  std::function<void(TGroupDataTreeNodeEh*)> Walk = [&](TGroupDataTreeNodeEh* N) {
    for (Integer I = 0; I < N->Count(); ++I) {
      TGroupDataTreeNodeEh* Child = N->GetDataItem(I);
      if (Child->NodeType() != dntDataSetRecordEh) {
        Walk(Child);
        continue;
      }
      // Each record is entered for reading by its view number, its bookmark is taken, and it is
      // left again. ScopeExit keeps the two calls paired when a step in between raises.
      Table->InstantReadEnter(Child->DataSetRecordViewNo());
      ScopeExit Leave([Table] { Table->InstantReadLeave(); });
      Marks.push_back(Table->GetBookmarkOrInstant());
      AnySelected = AnySelected || FBookmarks->IndexOf(Marks.back()) >= 0;
    }
  };
  Walk(Node);
  FBookmarks->BeginUpdate();
  {
    // The bookmarks change in one update block, which is closed on an error too. With 2 of 5
    // records selected beforehand all 5 end unselected, and a second press selects all 5.
    ScopeExit End([this] { FBookmarks->EndUpdate(); });
    for (const TBookmark& Mark : Marks)
      if (AnySelected)
        FBookmarks->DeleteBookmark(Mark);
      else
        FBookmarks->AppendBookmark(Mark);
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// Keys on group and footer rows.

bool TCustomDBGridEh::GroupDataKeyDown(Word& Key, TShiftState Shift)
{
  // True means the key is used up, and Done also sets Key to 0 so that nobody handles it again.
  // False leaves it to the grid's normal handling.
  if (!IsGroupingWorks() || !FCurGroupDataNode)
    return false;
  TGroupDataTreeNodeEh* Node = FCurGroupDataNode;
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
  const bool CtrlOnly = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
  const auto Done = [&] {
    Key = 0;
    return true;
  };
  // Vertical moves go over the nodes on every kind of row.
  if (Plain) {
    switch (Key) {
    case VK_UP: ClearSelectionOnMove(); GroupDataMoveBy(-1, false); return Done();
    case VK_DOWN: ClearSelectionOnMove(); GroupDataMoveBy(1, true); return Done();
    // A page is the number of visible data rows, and at least 1, so the key still moves in a
    // window too small to show a full row. Of these four keys just VK_DOWN may append a record.
    case VK_PRIOR: ClearSelectionOnMove(); GroupDataMoveBy(-std::max(VisibleDataRowCount(), 1), false); return Done();
    case VK_NEXT: ClearSelectionOnMove(); GroupDataMoveBy(std::max(VisibleDataRowCount(), 1), false); return Done();
    default: break;
    }
  }
  if (CtrlOnly && (Key == VK_HOME || Key == VK_END)) {
    const Integer Count = FDataGrouping->GroupDataTree()->FlatVisibleCount();
    // Moving by the full count overshoots from any row, and GroupDataMoveBy stops it at the first
    // or the last node.
    GroupDataMoveBy(Key == VK_HOME ? -Count : Count, false);
    return Done();
  }
  // From here on the keys concern group and footer rows. On a record row they keep their usual
  // meaning.
  if (Node->NodeType() == dntDataSetRecordEh)
    return false;
  TDataSet* DS = DataLink()->DataSet();
  // The key is used up even when no record may be added, so the grid does not insert one of its
  // own from a row that has no record.
  if (Key == VK_INSERT && !Shift.Contains(ssShift)) {
    if (DS->CanModify() && !ReadOnly() && FOptions.Contains(dgEditing)) {
      ClearSelection();
      if (Node->CanAppendDataRec())
        Node->AppendDataRec(IntMemTable(), DS);
    }
    return Done();
  }
  // A footer has nothing to edit or delete, so these three keys are swallowed. Its other keys go
  // on to the grid.
  if (Node->NodeType() == dntDataGroupFooterEh)
    return Key == VK_RETURN || Key == VK_F2 || Key == VK_DELETE ? Done() : false;

  switch (Key) {
  case VK_TAB:
    if (Shift.Contains(ssAlt))
      return false;
    ClearSelection();
    GroupDataMoveBy(Shift.Contains(ssShift) ? -1 : 1, false);
    // After stepping onto a record or footer the cell goes to the end of the row where the step
    // enters it: the first column going forward, the last with Shift. A group row has no cells to
    // choose from.
    if (FCurGroupDataNode && FCurGroupDataNode->NodeType() != dntDataGroupEh && FirstVisibleColumn())
      MoveToDataColumn(Shift.Contains(ssShift) ? Columns()->Count() - 1 : 0, Shift.Contains(ssShift) ? -1 : 1,
                       false);
    return Done();
  case VK_LEFT:
    if (!Plain)
      return Done();
    // An open group is closed first, and a further press scrolls one column to the left, stopping
    // at the fixed columns. With Shift, Ctrl or Alt the key is swallowed without effect.
    if (Node->Expanded())
      Node->SetExpanded(false);
    else
      SetLeftCol(std::max(LeftCol() - 1, FixedColCount()));
    return Done();
  case VK_RIGHT:
    if (!Plain)
      return Done();
    // The mirror of VK_LEFT: a closed group is opened, and an open one scrolls one column to the
    // right while there is a column left.
    if (!Node->Expanded())
      Node->SetExpanded(true);
    else if (LeftCol() + 1 < ColCount())
      SetLeftCol(LeftCol() + 1);
    return Done();
  case VK_MULTIPLY:
  case VK_ADD:
  case VK_SUBTRACT: {
    TGridDataGroupLevelEh* Level = Node->DataGroupLevel();
    if (Plain) {
      // Plus opens, minus closes and the multiply key toggles this one group. With Ctrl alone the
      // same keys act on all groups of the level, and the direction of the toggle is taken from
      // the current group.
      const bool Expand = Key == VK_ADD || (Key == VK_MULTIPLY && !Node->Expanded());
      Node->SetExpanded(Expand);
    } else if (CtrlOnly && Level) {
      const bool Collapse = Key == VK_SUBTRACT || (Key == VK_MULTIPLY && Node->Expanded());
      if (Collapse)
        Level->CollapseNodes();
      else
        Level->ExtractNodes();
      // Opening or closing a whole level shifts the rows, so the current cell is put back on the
      // node it was on.
      SetCurGroupDataNodeVisibleAncestor(Node);
    }
    return Done();
  }
  case VK_ESCAPE:
    DataLink()->Reset();
    ClearSelection();
    // With dgAlwaysShowEditor the editor stays open even after Escape.
    if (!FOptions.Contains(dgAlwaysShowEditor))
      HideEditor();
    CancelMode();
    return Done();
  case VK_RETURN:
  case VK_F2:
  case VK_DELETE:
    // A group row has no cell to edit or record to delete.
    return Done();
  default: return false;
  }
}

// ---------------------------------------------------------------------------
// Registration.

void RegisterDBGridEhGroupingBindingClasses()
{
  // The base grouping classes are registered first, since the level and grouping classes below
  // name them as their parents.
  RegisterDBGridEhGroupingClasses();
  // Color is read through StoredColor and not through Color(), which turns clDefault into a real
  // colour and so could not be compared with the default given here.
  RegisterClassInfo<TDBGridEhGroupingPanelEh, TPersistent>("TDBGridEhGroupingPanelEh")
    .Property("Color", &TDBGridEhGroupingPanelEh::StoredColor, &TDBGridEhGroupingPanelEh::SetColor, clDefault);
  using L = TDBGridEhDataGroupLevelEh;
  // The level's column is published as the name built by ColumnName, so the binding depends on the
  // column's position and field name at the time it was written.
  RegisterClassInfo<L, TGridDataGroupLevelEh>("TDBGridEhDataGroupLevelEh")
    .Property("ColumnName", &L::ColumnName, &L::SetColumnName, String())
    .Event("OnGetKeyValue", &L::OnGetKeyValue)
    .Event("OnGetKeyValueAsText", &L::OnGetKeyValueAsText)
    .Event("OnGetGroupRowText", &L::OnGetGroupRowText);
  RegisterClassInfo<TDBGridEhDataGroupsEh, TGridDataGroupsEh>("TDBGridEhDataGroupsEh")
    .Property("GroupPanel", &TDBGridEhDataGroupsEh::GroupPanel);
  using G = TCustomDBGridEh;
  RegisterClassInfo<G, TCustomDBAxisGridEh>("TCustomDBGridEh")
    .Property("DataGrouping", &G::DataGrouping)
    .Event("OnDataGroupGetRowParams", &G::OnDataGroupGetRowParams)
    .Event("OnDataGroupGetFooterParams", &G::OnDataGroupGetFooterParams)
    .Event("OnDataGroupGetRowText", &G::OnDataGroupGetRowText)
    .Event("OnActiveGroupingStructChanged", &G::OnActiveGroupingStructChanged);
}
