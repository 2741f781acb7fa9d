// DBGridEhGrouping.cpp: grouping levels, group-row defaults, the group tree
// over a memory table's view and the grouping (footers: DBGridEhGroupingFooters.cpp).
#include "gridlib/dbgrid/DBGridEhGrouping.h"

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/DB.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

namespace {

// One instant read of a view row, left on every path.
auto GroupingInstantRead(IMemTableEh* Table, Integer Row)
{
  // The guard has to be bound to a local, as the callers here do with Read. Left as an unnamed
  // temporary it would leave the row at the end of the statement, before the fields of that row
  // were used.
  Table->InstantReadEnter(Row);
  return ScopeExit([Table] { Table->InstantReadLeave(); });
}

// A strict test for "A stands before B" in the level's direction: ascending, 3 is before 5;
// descending, 5 is before 3. Equal values and values that cannot be compared give False both ways
// round, which the tree search takes as the same group.
bool GroupingKeyBefore(const Variant& A, const Variant& B, TSortOrderEh SortOrder)
{
  const TVariantRelationship R = CompareVarValuesEh(A, B);
  return SortOrder == soAscEh ? R == vrLessThan : R == vrGreaterThan;
}

// The bounds are inclusive, so the array has N + 1 elements: one value for each of the N active
// levels, then the view row number. With two levels, elements 0 and 1 are group values and element
// 2 is the row.
Variant NewGroupingKey(Integer N) { return VarArrayCreate({0, N}, varVariant); }

} // namespace

// ---------------------------------------------------------------------------
// Group-row defaults.

void TGridGroupLinePenEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridGroupLinePenEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The setters are used instead of plain field copies, so the grouping is told to repaint when a
  // value really differs and is left alone otherwise.
  SetColor(S->GetColor());
  SetWidth(S->GetWidth());
}

void TGridGroupLinePenEh::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  // The pen can stand without an owner, or with an owner that has no grouping; the value is then
  // kept and nobody is told.
  if (FOwner && FOwner->DataGroups())
    FOwner->DataGroups()->DrawParamsChanged();
}

void TGridGroupLinePenEh::SetWidth(Integer Value)
{
  if (Value == FWidth)
    return;
  FWidth = Value;
  if (FOwner && FOwner->DataGroups())
    FOwner->DataGroups()->DrawParamsChanged();
}

TGridDataGroupRowDefValuesEh::TGridDataGroupRowDefValuesEh(TGridDataGroupsEh* DataGroups)
  : FBottomLine(std::make_unique<TGridGroupLinePenEh>(this)), FDataGroups(DataGroups)
{
}

// The default decides whether a group's first footer gets a row of its own, so the footers and the
// visible list are rebuilt, not just repainted. FDataGroups is used without a null test here and
// in the two setters below.
void TGridDataGroupRowDefValuesEh::SetFooterInGroupRow(bool Value)
{
  if (Value == FFooterInGroupRow)
    return;
  FFooterInGroupRow = Value;
  FDataGroups->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesEh::SetRowHeight(Integer Value)
{
  if (Value == FRowHeight)
    return;
  // Stored before the call: the rebuild flags the row heights for recomputing, and what is
  // computed later has to find the new default.
  FRowHeight = Value;
  FDataGroups->FooterStructureChanged();
}

void TGridDataGroupRowDefValuesEh::SetRowLines(Integer Value)
{
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  FDataGroups->FooterStructureChanged();
}

// ---------------------------------------------------------------------------
// Levels.

TGridDataGroupLevelEh::TGridDataGroupLevelEh(TCollection* Collection)
  : TCollectionItem(Collection), FFont(std::make_unique<TFont>()),
    FFooters(std::make_unique<TGridDataGroupFootersEh>(this, TGridDataGroupFooterEh::StaticClass()))
{
  FollowOwnFont(FFont.get(), FParentFont, [this] { DrawParamsChanged(); });
}

TGridDataGroupLevelEh::~TGridDataGroupLevelEh() = default;

void TGridDataGroupLevelEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupLevelEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  FColor = S->FColor;
  FFont->Assign(S->FFont.get());
  FParentColor = S->FParentColor;
  FParentFont = S->FParentFont;
  // The order goes through its setter because an already active level has groups to re-sort. The
  // fields around it have no such effect on the tree and are copied directly.
  SetSortOrder(S->FSortOrder);
  FRowHeight = S->FRowHeight;
  FRowHeightStored = S->FRowHeightStored;
  FRowLines = S->FRowLines;
  FRowLinesStored = S->FRowLinesStored;
  OnGetKeyValue = S->OnGetKeyValue;
  OnGetTitleText = S->OnGetTitleText;
  // Set last, through the setter: a change of column can make the level active and rebuild the
  // tree, and by then the sort order, heights and handlers are already copied.
  SetColumn(S->FColumn);
}

// A level on field City in a grid named G reads G.DataGrouping['City']. Without a column or a
// field name the text stops after DataGrouping, and without a grouping the grid name is left
// empty.
String TGridDataGroupLevelEh::DisplayName() const
{
  TGridDataGroupsEh* G = DataGroups();
  String Result = (G ? G->GridName() : String()) + QStringLiteral(".DataGrouping");
  if (FColumn && !FColumn->FieldName().isEmpty())
    Result += QStringLiteral("['") + FColumn->FieldName() + QStringLiteral("']");
  return Result;
}

TGridDataGroupLevelsEh* TGridDataGroupLevelEh::GridDataGroupLevels() const
{
  return static_cast<TGridDataGroupLevelsEh*>(Collection());
}

// Null for a level that stands in no collection. The getters below test for it and then fall back
// to the level's own value, to zero or to a fixed default.
TGridDataGroupsEh* TGridDataGroupLevelEh::DataGroups() const
{
  return GridDataGroupLevels() ? GridDataGroupLevels()->DataGroup() : nullptr;
}

TColor TGridDataGroupLevelEh::Color() const
{
  if (FParentColor && DataGroups())
    return DataGroups()->Color();
  return FColor;
}

// There is no test for an equal value: giving a level the colour it already shows still has to cut
// it loose from the grouping's colour.
void TGridDataGroupLevelEh::SetColor(TColor Value)
{
  FColor = Value;
  FParentColor = false;
  DrawParamsChanged();
}

void TGridDataGroupLevelEh::SetParentColor(bool Value)
{
  if (Value == FParentColor)
    return;
  FParentColor = Value;
  DrawParamsChanged();
}

TFont* TGridDataGroupLevelEh::Font() const
{
  if (FParentFont && DataGroups())
    return DataGroups()->Font();
  return FFont.get();
}

void TGridDataGroupLevelEh::SetFont(TFont* Value)
{
  FFont->Assign(Value);
  FParentFont = false;
  DrawParamsChanged();
}

void TGridDataGroupLevelEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  // The grouping's font is copied while it is still the one in force, so that switching the parent
  // font off leaves the level looking the same until its own font is altered.
  if (!Value && DataGroups())
    FFont->Assign(DataGroups()->Font());
  FParentFont = Value;
  DrawParamsChanged();
}

void TGridDataGroupLevelEh::SetColumn(TAxisBarEh* Value)
{
  if (Value == FColumn)
    return;
  // Changed leads to the collection's Update and so to UpdateActiveGroupLevels. A level counts as
  // active exactly while it has a column, so setting or clearing the column adds the level to the
  // grouping or takes it out.
  FColumn = Value;
  Changed(false);
}

// The level's own value counts once it is marked as stored; until then the grouping's default
// shows through and later changes of that default are followed.
bool TGridDataGroupLevelEh::FooterInGroupRow() const
{
  if (FFooterInGroupRowStored || !DataGroups())
    return FFooterInGroupRow;
  return DataGroups()->GroupRowDefValues()->FooterInGroupRow();
}

void TGridDataGroupLevelEh::SetFooterInGroupRow(bool Value)
{
  // The stored flag is part of the test. Setting False on a level that merely follows a default of
  // False must still pin it, or a later default of True would change the level.
  if (FFooterInGroupRowStored && Value == FFooterInGroupRow)
    return;
  FFooterInGroupRowStored = true;
  FFooterInGroupRow = Value;
  if (DataGroups())
    DataGroups()->FooterStructureChanged();
}

// The own value is filled from the default either way, so within a grouping turning the flag on
// leaves the level showing what it showed before, now as a value of its own.
void TGridDataGroupLevelEh::SetFooterInGroupRowStored(bool Value)
{
  if (Value == FFooterInGroupRowStored)
    return;
  FFooterInGroupRowStored = Value;
  FFooterInGroupRow = DataGroups() ? DataGroups()->GroupRowDefValues()->FooterInGroupRow() : false;
}

// Zero is returned for an unpinned height when there is no grouping to ask. RowLines follows the
// same scheme.
Integer TGridDataGroupLevelEh::RowHeight() const
{
  if (FRowHeightStored)
    return FRowHeight;
  return DataGroups() ? DataGroups()->GroupRowDefValues()->RowHeight() : 0;
}

void TGridDataGroupLevelEh::SetRowHeight(Integer Value)
{
  // As with the footer flag, an equal height is ignored just when it is already the level's own;
  // otherwise it is pinned.
  if (FRowHeightStored && Value == FRowHeight)
    return;
  FRowHeightStored = true;
  FRowHeight = Value;
  if (DataGroups())
    DataGroups()->FooterStructureChanged();
}

void TGridDataGroupLevelEh::SetRowHeightStored(bool Value)
{
  if (Value == FRowHeightStored)
    return;
  FRowHeightStored = Value;
  FRowHeight = DataGroups() ? DataGroups()->GroupRowDefValues()->RowHeight() : 0;
}

Integer TGridDataGroupLevelEh::RowLines() const
{
  if (FRowLinesStored)
    return FRowLines;
  return DataGroups() ? DataGroups()->GroupRowDefValues()->RowLines() : 0;
}

void TGridDataGroupLevelEh::SetRowLines(Integer Value)
{
  if (FRowLinesStored && Value == FRowLines)
    return;
  FRowLinesStored = true;
  FRowLines = Value;
  if (DataGroups())
    DataGroups()->FooterStructureChanged();
}

void TGridDataGroupLevelEh::SetRowLinesStored(bool Value)
{
  if (Value == FRowLinesStored)
    return;
  FRowLinesStored = Value;
  FRowLines = DataGroups() ? DataGroups()->GroupRowDefValues()->RowLines() : 0;
}

void TGridDataGroupLevelEh::SetSortOrder(TSortOrderEh Value)
{
  if (Value == FSortOrder)
    return;
  // The field has to be set before the levels are told: the re-sort compares nodes by the level's
  // SortOrder() and does not use the order passed along with the call.
  FSortOrder = Value;
  if (GridDataGroupLevels())
    GridDataGroupLevels()->LevelSortOrderChanged(this);
}

void TGridDataGroupLevelEh::SetParentFooters(bool Value)
{
  if (Value == FParentFooters)
    return;
  FParentFooters = Value;
  if (DataGroups())
    DataGroups()->FooterStructureChanged();
}

// With parent footers on, the levels share the grouping's footer definitions. The totals are still
// separate, since each group node keeps its values in its own footer nodes.
TGridDataGroupFootersEh* TGridDataGroupLevelEh::UsedFooters() const
{
  if (FParentFooters && DataGroups())
    return DataGroups()->Footers();
  return FFooters.get();
}

Integer TGridDataGroupLevelEh::VisibleFootersCount() const { return UsedFooters()->Count(); }

TGridDataGroupFooterEh* TGridDataGroupLevelEh::GetVisibleFooter(Integer Index) const
{
  return UsedFooters()->GetFooter(Index);
}

// The position among the levels that have a column, or -1 for a level that is not grouping at
// present or belongs to no grouping.
Integer TGridDataGroupLevelEh::ActiveIndex() const
{
  return DataGroups() ? DataGroups()->IndexOfActiveLevel(this) : -1;
}

void TGridDataGroupLevelEh::CollapseNodes()
{
  // Active levels are numbered from 0 but tree levels from 1, the root being above them: the
  // groups of the second active level, index 1, are the nodes at tree level 2.
  const Integer I = ActiveIndex();
  if (I >= 0)
    DataGroups()->GroupDataTree()->CollapseLevel(I + 1);
}

void TGridDataGroupLevelEh::ExpandNodes()
{
  const Integer I = ActiveIndex();
  if (I >= 0)
    DataGroups()->GroupDataTree()->ExpandLevel(I + 1);
}

TColor TGridDataGroupLevelEh::DefaultFooterColor() const
{
  return DataGroups() ? DataGroups()->DefaultFooterColor() : clWindow;
}

TFont* TGridDataGroupLevelEh::DefaultFooterFont() const
{
  return DataGroups() ? DataGroups()->DefaultFooterFont() : FFont.get();
}

void TGridDataGroupLevelEh::DrawParamsChanged()
{
  if (DataGroups())
    DataGroups()->InvalidateGrid();
}

String TGridDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode)
{
  (void)GroupDataTreeNode;
  return String();
}

// Reads whichever record the dataset is on or is reading instantly, so the caller must first enter
// the wanted row. A missing column or field, or a closed dataset, gives Null.
Variant TGridDataGroupLevelEh::GetKeyValue()
{
  if (OnGetKeyValue) {
    RaiseEvent(this, OnGetKeyValue, this);
    return Null;
  }
  TField* F = FColumn ? FColumn->Field() : nullptr;
  if (F && F->DataSet() && F->DataSet()->Active())
    return F->AsVariant();
  return Null;
}

// The field that can stand in for GetKeyValue. Null with a key handler set, which makes the view
// pass give up reading in place and ask GetKeyValue for that level and the ones below it.
TField* TGridDataGroupLevelEh::KeyField()
{
  if (OnGetKeyValue)
    return nullptr;
  TField* F = FColumn ? FColumn->Field() : nullptr;
  return F && F->DataSet() && F->DataSet()->Active() ? F : nullptr;
}

// The text is taken from the node's key value, so PlaceInGroup must store the key in the node
// before it asks for the display text.
String TGridDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode)
{
  return GroupDataTreeNode ? VarToStr(GroupDataTreeNode->KeyValue()) : String();
}

TGridDataGroupLevelsEh::TGridDataGroupLevelsEh(TGridDataGroupsEh* DataGroups, TClass ItemClass)
  : TCollection(ItemClass), FDataGroups(DataGroups)
{
}

TPersistent* TGridDataGroupLevelsEh::GetOwner() const { return FDataGroups; }

TCollectionItem* TGridDataGroupLevelsEh::CreateItem()
{
  // Adding an item sets off Update, but a new level changes nothing until it has a column. The
  // flag keeps the tree from being examined halfway through the creation, and the guard clears it
  // even when the creation throws.
  FCreatingItem = true;
  ScopeExit Done([&] { FCreatingItem = false; });
  return inherited::CreateItem();
}

void TGridDataGroupLevelsEh::Update(TCollectionItem* Item)
{
  inherited::Update(Item);
  if (FDataGroups && !FCreatingItem)
    FDataGroups->UpdateActiveGroupLevels();
}

void TGridDataGroupLevelsEh::LevelSortOrderChanged(TGridDataGroupLevelEh* Level)
{
  // A level that is not active has no nodes to sort. Its order is read from the level when its
  // groups are made.
  const Integer I = FDataGroups ? FDataGroups->IndexOfActiveLevel(Level) : -1;
  if (I >= 0)
    FDataGroups->ResortActiveLevel(I, Level->SortOrder());
}

// ---------------------------------------------------------------------------
// Tree nodes.

TGridGroupDataTreeEh* TGroupDataTreeNodeEh::Owner() const
{
  return static_cast<TGridGroupDataTreeEh*>(TBaseTreeNodeEh::Owner());
}

// Footer nodes are children of the node they total and stand after its data children. Count()
// leaves them out, FullItemCount() takes them in, so the position Count() is that of the first
// footer.
void TGroupDataTreeNodeEh::SetFooterItemCount(Integer Value)
{
  Value = std::max(Value, 0);
  TGridGroupDataTreeEh* Tree = Owner();
  while (FFooterItemCount < Value) {
    auto* Node = static_cast<TGroupDataTreeNodeEh*>(Tree->CreateNode(String(), nullptr));
    TNewTreeNodeEh Hold(Node);
    // Counted once linked, even where what the link set off raised.
    ScopeExit Count([&] {
      if (Node->Parent())
        ++FFooterItemCount;
    });
    // The type is set before linking, so that whatever the link sets off already sees a footer and
    // not a node of the default type.
    Node->FGroupDataTreeNodeType = dntDataGroupFooterEh;
    Tree->AddNode(Node, this, naAddChildEh, false);
  }
  while (FFooterItemCount > Value) {
    // While FFooterItemCount is above zero the last child is a footer, so removing from the end
    // leaves the data children untouched.
    Tree->DeleteNode(GetDataItem(GetCount() - 1), false);
    --FFooterItemCount;
  }
}

// Heights are worked out on demand. RowDataChanged marks the node and the next reading computes
// the height, so marking a large tree is cheap.
Integer TGroupDataTreeNodeEh::RowHeight()
{
  if (FRowHeightNeedUpdate)
    UpdateRowHeight();
  return FRowHeight;
}

void TGroupDataTreeNodeEh::UpdateRowHeight()
{
  TGridDataGroupsEh* Groups = Owner() ? Owner()->GridDataGroups() : nullptr;
  if (!Groups)
    return;
  if (FGroupDataTreeNodeType != dntDataSetRecordEh) {
    SetRowHeight(Groups->GroupNodeRowHeight(this));
    return;
  }
  IMemTableEh* Table = Groups->MemTable();
  // A row number outside the view cannot be entered for reading, for instance after rows were
  // removed. Such a node gets the record height worked out without going to its row.
  if (!Table || FDataSetRecordViewNo < 0 || FDataSetRecordViewNo >= Table->InstantReadRowCount()) {
    SetRowHeight(Groups->RecordRowHeight());
    return;
  }
  // The row stays entered while the height is worked out, so that a height depending on field
  // values is taken from this record and not from the current one.
  const auto Read = GroupingInstantRead(Table, FDataSetRecordViewNo);
  SetRowHeight(Groups->RecordRowHeight());
}

// Matches the footer nodes to the definitions in force: the level's used footers for a group, the
// grouping's own for the root, which has no level. The old totals are dropped, so a recount has to
// follow before they are shown.
void TGroupDataTreeNodeEh::ResetFooters()
{
  TGridDataGroupsEh* Groups = Owner()->GridDataGroups();
  TGridDataGroupFootersEh* Footers = FDataGroupLevel ? FDataGroupLevel->UsedFooters() : Groups->Footers();
  SetFooterItemCount(Footers->Count());
  for (Integer I = 0; I < FFooterItemCount; ++I) {
    TGroupDataTreeNodeEh* F = GetFooterItem(I);
    F->FGroupDataTreeNodeType = dntDataGroupFooterEh;
    F->FDataGroupFooter = Footers->GetFooter(I);
    F->FDataGroupLevel = nullptr;
    // One empty value per column item. Feeding and finalising address the values by item index and
    // skip indexes past the end of this array.
    F->FFooterValue.assign(std::size_t(F->FDataGroupFooter->ColumnItems()->Count()), Variant());
    F->RowDataChanged();
  }
}

// The group meant by a node on which a record may be appended: the group itself or, for its first
// footer, the parent group. A further footer gives null, and so does a footer of the root, since
// the root is not a group.
TGroupDataTreeNodeEh* TGroupDataTreeNodeEh::GroupOfFooter()
{
  if (FGroupDataTreeNodeType == dntDataGroupEh)
    return this;
  if (FGroupDataTreeNodeType == dntDataGroupFooterEh && Parent() && Parent()->FooterItemCount() > 0 &&
      Parent()->GetFooterItem(0) == this && Parent()->NodeType() == dntDataGroupEh)
    return Parent();
  return nullptr;
}

bool TGroupDataTreeNodeEh::CanAppendDataRec()
{
  TGroupDataTreeNodeEh* Group = GroupOfFooter();
  if (!Group || !Group->FDataGroupLevel)
    return false;
  TGridDataGroupsEh* Groups = Owner()->GridDataGroups();
  // Records hang only under the groups of the deepest active level. With three active levels the
  // group's level must have index 2.
  return Groups->IndexOfActiveLevel(Group->FDataGroupLevel) == Groups->ActiveGroupLevelsCount() - 1;
}

// Positions the dataset behind the group's last record and starts an insert there. The group's key
// is left with the grouping, so that RecordInserted, when the view reports the new row, puts the
// node into this group although its fields are still blank. Nothing happens for a group without
// records, because there is no row to insert after.
void TGroupDataTreeNodeEh::AppendDataRec(IMemTableEh* AIntMemTable, TDataSet* ADataSet)
{
  if (!CanAppendDataRec() || !AIntMemTable || !ADataSet)
    return;
  TGroupDataTreeNodeEh* Group = GroupOfFooter();
  if (Group->Count() == 0 || Group->GetDataItem(0)->NodeType() != dntDataSetRecordEh)
    return;
  TGroupDataTreeNodeEh* Last = Group->GetDataItem(Group->Count() - 1);
  TGridDataGroupsEh* Groups = Owner()->GridDataGroups();
  // The group's own key, placed after every record of the group: the new
  // record takes the group's values and lands at its end.
  Variant Key = Last->FullKey();
  // INT_MAX only steers the placing: it is greater than the row numbers in the group, so the node
  // lands behind them. RecordInserted then overwrites this element with the real row number.
  Key.PutElement(VarArrayHighBound(Key, 1), Variant(Integer(INT_MAX)));
  Groups->SetInsertingKeyValue(Key);
  bool OwnsFlag = false;
  Groups->BeginAppendDataRec(OwnsFlag);
  ScopeExit Done([&] { Groups->EndAppendDataRec(OwnsFlag); });
  const Integer Row = Last->DataSetRecordViewNo();
  // In a view of 10 rows, a group ending at row 9 is at the end and takes Append. A group ending
  // at row 4 needs the cursor on row 5, because Insert puts the new record before the current one.
  if (AIntMemTable->InstantReadRowCount() == Row + 1) {
    ADataSet->Append();
  } else {
    TBookmark Bookmark;
    {
      // The bookmark is taken under an instant read of the group's last row. The read is left
      // before GotoBookmark moves the real cursor.
      const auto Read = GroupingInstantRead(AIntMemTable, Row);
      Bookmark = ADataSet->Bookmark();
    }
    ADataSet->GotoBookmark(Bookmark);
    ADataSet->Next();
    ADataSet->Insert();
  }
  // The new record takes the group's values, whatever the view told of it.
  if (ADataSet->State() == dsInsert) {
    // RecordInserted empties the inserting key when it runs, so the key is set again for
    // SetDataSetkeyValue, which reads it from the grouping. Afterwards it is emptied, or the next
    // insert would be drawn into this group.
    Groups->SetInsertingKeyValue(Key);
    Owner()->SetDataSetkeyValue();
    Groups->SetInsertingKeyValue(Variant());
  }
}

bool TGroupDataTreeNodeEh::RecordNodeLastInGroup()
{
  return FGroupDataTreeNodeType == dntDataSetRecordEh && Parent() && Parent()->Count() > 0 &&
         Parent()->GetDataItem(Parent()->Count() - 1) == this;
}

// Counts the records at any depth below the node and asks for each whether it is selected. With 3
// records, 2 of them selected give the grayed state, 3 the checked one. No records, or no table to
// read them from, gives unchecked.
TCheckBoxStateEh TGroupDataTreeNodeEh::ChildSelectionState()
{
  TGridDataGroupsEh* Groups = Owner()->GridDataGroups();
  IMemTableEh* Table = Groups->MemTable();
  Integer Records = 0;
  Integer Selected = 0;
  std::function<void(TGroupDataTreeNodeEh*)> Walk = [&](TGroupDataTreeNodeEh* N) {
    for (Integer I = 0; I < N->Count(); ++I) {
      TGroupDataTreeNodeEh* C = N->GetDataItem(I);
      if (C->NodeType() != dntDataSetRecordEh) {
        Walk(C);
        continue;
      }
      ++Records;
      if (Table) {
        // RecordSelected takes no row, so the answer concerns the row being read and each record
        // has to be entered before asking.
        const auto Read = GroupingInstantRead(Table, C->DataSetRecordViewNo());
        if (Groups->RecordSelected())
          ++Selected;
      }
    }
  };
  Walk(this);
  if (Selected == 0)
    return cbUncheckedEh;
  return Selected == Records ? cbCheckedEh : cbGrayedEh;
}

namespace {

// The nodes' pool: slabs of node-sized cells with a bit a cell. A cell is
// taken at the lowest free place, so a tree built after a clear lies in
// memory in the order it is built and walked, as a fresh heap would give
// it. Every slab goes back to the heap when the last node goes.
class TGroupNodePool {
public:
  void* Take(std::size_t Bytes)
  {
    // Give makes the same size test, so a block goes back to where it came from. The size given at
    // deletion must therefore be the one the node was allocated with.
    if (Bytes != sizeof(TGroupDataTreeNodeEh) || !Pooling)
      return ::operator new(Bytes);   // a derived node class
    // No slab below FFirstFree has a free cell. Take moves the mark up past full slabs and Give
    // moves it down; running off the end means that a new slab is needed.
    while (FFirstFree < FSlabs.size() && FSlabs[FFirstFree].FreeCount == 0)
      ++FFirstFree;
    if (FFirstFree == FSlabs.size())
      Grow();
    TSlab& S = FSlabs[FFirstFree];
    // Words below FirstWord are full. The loop ends inside the array because the slab was chosen
    // with FreeCount above zero.
    while (S.Used[S.FirstWord] == ~std::uint64_t(0))
      ++S.FirstWord;
    // The number of trailing ones is the index of the lowest free cell: a word ending in binary
    // 0111 gives 3, so the fourth cell of that word is taken.
    const unsigned Bit = unsigned(std::countr_one(S.Used[S.FirstWord]));
    S.Used[S.FirstWord] |= std::uint64_t(1) << Bit;
    --S.FreeCount;
    ++FLive;
    return &S.Cells[S.FirstWord * 64 + Bit];
  }
  void Give(void* P, std::size_t Bytes) noexcept
  {
    if (Bytes != sizeof(TGroupDataTreeNodeEh) || !Pooling) {
      ::operator delete(P);
      return;
    }
    const auto At = reinterpret_cast<std::uintptr_t>(P);
    // The slab holding P: the last one that starts at or below it.
    auto It = std::upper_bound(FByAddress.begin(), FByAddress.end(), At,
                               [](std::uintptr_t A, const std::pair<std::uintptr_t, std::size_t>& E) {
                                 return A < E.first;
                               });
    // The search yields the first slab that starts above P, so the one before it holds P. That one
    // exists because P was handed out from a slab of this pool.
    const std::size_t Index = std::prev(It)->second;
    TSlab& S = FSlabs[Index];
    // A node 70 cells into the slab has its bit in word 1 at position 6, as 70 is 64 + 6.
    const std::size_t Cell = (At - reinterpret_cast<std::uintptr_t>(S.Cells.get())) / sizeof(TCell);
    S.Used[Cell / 64] &= ~(std::uint64_t(1) << (Cell % 64));
    // Both hints are lowered to the freed place where needed. If they stayed above it, Take would
    // pass over the hole and the rule of the lowest free cell would be broken.
    S.FirstWord = std::min(S.FirstWord, Cell / 64);
    ++S.FreeCount;
    FFirstFree = std::min(FFirstFree, Index);
    // The address list holds indexes into the slab list, so the two are emptied together and the
    // hint returns to 0.
    if (--FLive == 0) {
      FSlabs.clear();
      FByAddress.clear();
      FFirstFree = 0;
    }
  }

private:
  // Under the address checker every node has its own heap block, so that
  // a node used after its deletion is caught.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool Pooling = false;
#else
  static constexpr bool Pooling = true;
#endif
  static constexpr std::size_t SlabCells = 4096;
  // The alignment is that of the node, so each cell of the array can hold one directly.
  struct alignas(TGroupDataTreeNodeEh) TCell {
    unsigned char Bytes[sizeof(TGroupDataTreeNodeEh)];
  };
  // The cells live in a block of their own. When the slab list grows and moves its entries, the
  // nodes keep their addresses.
  struct TSlab {
    std::unique_ptr<TCell[]> Cells;
    std::array<std::uint64_t, SlabCells / 64> Used{};
    std::size_t FirstWord = 0;
    std::size_t FreeCount = SlabCells;
  };
  void Grow()
  {
    TSlab S;
    // The array is created without an initialiser, so the cells are not zeroed; the node's
    // constructor fills its cell.
    S.Cells.reset(new TCell[SlabCells]);
    const auto At = reinterpret_cast<std::uintptr_t>(S.Cells.get());
    // The heap may return a block below the earlier ones, so the entry goes to its sorted place.
    // FSlabs.size() is read before the slab is appended and is therefore the index it will get.
    FByAddress.insert(std::upper_bound(FByAddress.begin(), FByAddress.end(), std::make_pair(At, std::size_t(0))),
                      {At, FSlabs.size()});
    FSlabs.push_back(std::move(S));
  }
  std::vector<TSlab> FSlabs;
  std::vector<std::pair<std::uintptr_t, std::size_t>> FByAddress;   // slab starts, ascending
  std::size_t FFirstFree = 0;
  std::size_t FLive = 0;
};

// Never destroyed: a grid may outlive the thread's own objects at exit.
TGroupNodePool& GroupNodePool()
{
  // Each thread has its own pool, with no locking. A node must be deleted on the thread that made
  // it, because Give looks its address up among the slabs of the calling thread.
  thread_local TGroupNodePool* Pool = new TGroupNodePool;
  return *Pool;
}

} // namespace

void* TGroupDataTreeNodeEh::operator new(std::size_t Bytes) { return GroupNodePool().Take(Bytes); }

void TGroupDataTreeNodeEh::operator delete(void* P, std::size_t Bytes) noexcept
{
  if (P)
    GroupNodePool().Give(P, Bytes);
}

// Records placed by the view pass store no full key, which saves an array per record; it is put
// together here on request. For row 7 in Oslo under North the parents are gathered as Oslo, North
// and written in reverse, giving North, Oslo, 7. A record made by NewRecordNode returns the key it
// was given.
Variant TGroupDataTreeNodeEh::FullKey() const
{
  if (!FFullKey.IsEmpty() || FGroupDataTreeNodeType != dntDataSetRecordEh)
    return FFullKey;
  std::vector<const TGroupDataTreeNodeEh*> Groups;
  for (const TGroupDataTreeNodeEh* P = Parent(); P && P->NodeType() == dntDataGroupEh; P = P->Parent())
    Groups.push_back(P);
  const Integer N = Integer(Groups.size());
  Variant Key = NewGroupingKey(N);
  for (Integer I = 0; I < N; ++I)
    Key.PutElement(I, Groups[std::size_t(N - 1 - I)]->KeyValue());
  Key.PutElement(N, FKeyValue);
  return Key;
}

void TGroupDataTreeNodeEh::SortData(TObject* ParamSort, bool ARecurse, const TCompareNodesEh& CompareProg)
{
  // Sorting stops at Count() - 1, so the footers behind the data children keep their place.
  if (Count() > 1)
    QuickSort(0, Count() - 1, ParamSort, CompareProg);
  // Sorting moves the children without renumbering them, so the positions they hold are set anew
  // before anything relies on them.
  if (Owner())
    Owner()->ReindexChildren(this, false, -1, -1);
  if (!ARecurse)
    return;
  for (Integer I = 0; I < Count(); ++I)
    GetDataItem(I)->SortData(ParamSort, true, CompareProg);
}

// ---------------------------------------------------------------------------
// The group tree.

TGridGroupDataTreeEh::TGridGroupDataTreeEh(TGridDataGroupsEh* GridDataGroups)
  : TTreeListEh(&CreateTreeNodeEh<TGroupDataTreeNodeEh>), FGridDataGroups(GridDataGroups)
{
}

TGridGroupDataTreeEh::~TGridGroupDataTreeEh() = default;

bool TGridGroupDataTreeEh::HoldsRecords(const TGroupDataTreeNodeEh* Node)
{
  // A node's data children are all records or all groups.
  return Node->Count() > 0 && Node->GetDataItem(0)->NodeType() == dntDataSetRecordEh;
}

template <class F>
void TGridGroupDataTreeEh::ForEachGroupNode(TGroupDataTreeNodeEh* From, F&& Fn)
{
  // Starting at Count() in a node that holds records jumps to its footers, so the walk costs
  // nothing per record. Footer nodes are handed to Fn too.
  for (Integer I = HoldsRecords(From) ? From->Count() : 0; I < From->FullItemCount(); ++I) {
    TGroupDataTreeNodeEh* N = From->GetDataItem(I);
    Fn(N);
    ForEachGroupNode(N, Fn);
  }
}

// Visits parents before children, footers included. Fn must not delete the node it is given, since
// the walk goes on into its children; callers that remove nodes collect them first. Changing the
// children of that node is possible, because they are read after Fn returns.
template <class F>
void TGridGroupDataTreeEh::ForEachNode(TGroupDataTreeNodeEh* From, F&& Fn)
{
  for (Integer I = 0; I < From->FullItemCount(); ++I) {
    TGroupDataTreeNodeEh* N = From->GetDataItem(I);
    Fn(N);
    ForEachNode(N, Fn);
  }
}

// Key decides where the node goes and RecViewNo which row it stands for. The two differ for a
// record being appended, whose key ends in INT_MAX until the caller corrects it.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::NewRecordNode(const Variant& Key, Integer RecViewNo)
{
  TGroupDataTreeNodeEh* Node = AddRecordNodeForKey(Key, RecViewNo);
  Node->FGroupDataTreeNodeType = dntDataSetRecordEh;
  Node->FDataGroupLevel = nullptr;
  Node->FDataSetRecordViewNo = RecViewNo;
  Node->FFullKey = Key;
  // The row number doubles as the record's sort key: the ordered search compares KeyValue() among
  // records just as it does among groups.
  Node->FKeyValue = Variant(RecViewNo);
  Node->RowDataChanged();
  return Node;
}

// What one pass over the view's records keeps: the groups met so far by the
// key read in place from the stored record, and the footer items that take
// values with the fields they read. The groups met are only a shortcut: a
// key not met yet, or one that cannot be read in place, is placed by the
// ordered search, and a group is remembered only under a key identical to
// its own, which the search would take for the same group.
struct TGridGroupDataTreeEh::TViewPass {
  enum TKeyForm : std::uint8_t { kfNull, kfInt, kfFloat, kfDate, kfText };
  // The parent belongs to the key because the same value may occur under several parents: Oslo
  // under one region is not the group Oslo under another.
  struct TKey {
    const TGroupDataTreeNodeEh* Parent = nullptr;
    TKeyForm Form = kfNull;
    Int64 Int = 0;
    double Float = 0;
    QLatin1StringView Latin1;   // a probe's text read in one byte a character
    QStringView Utf16;          // a probe's text otherwise, or a remembered key's
    size_t Hash = 0;
  };
  struct TKeyEqual {
    bool operator()(const TKey& A, const TKey& B) const
    {
      // Forms are not converted into each other. An integer 1 and a floating 1 do not match here;
      // such a pair goes to the ordered search, which decides by the general comparison.
      if (A.Parent != B.Parent || A.Form != B.Form)
        return false;
      switch (A.Form) {
      case kfNull: return true;
      case kfInt: return A.Int == B.Int;
      case kfFloat:
      case kfDate: return A.Float == B.Float;
      case kfText: break;
      }
      // A non-null Latin1 pointer tells which of the two text views is in use. Text read in one
      // byte a character can thus be matched with a remembered UTF-16 key without converting it.
      if (A.Latin1.data() && B.Latin1.data())
        return A.Latin1 == B.Latin1;
      if (A.Latin1.data())
        return B.Utf16 == A.Latin1;
      if (B.Latin1.data())
        return A.Utf16 == B.Latin1;
      return A.Utf16 == B.Utf16;
    }
  };
  struct TFeedItem {
    Integer J;
    TGridDataGroupFooterColumnItemEh* Item;
    Integer Field;       // index into Fields
    bool AskHandlers;
  };
  struct TFeedPlan {
    TGridDataGroupFooterEh* Footer;
    std::vector<TFeedItem> Items;
  };

  // Levels and key fields are read once and used for the whole pass, so the active levels must
  // stay as they are until it ends. Both lists are indexed by active level.
  TViewPass(TGridDataGroupsEh* Groups, IMemTableEh* ATable) : FGroups(Groups), Table(ATable)
  {
    for (Integer I = 0; I < Groups->ActiveGroupLevelsCount(); ++I) {
      Levels.push_back(Groups->ActiveGroupLevels(I));
      KeyFields.push_back(Levels.back()->KeyField());
    }
  }

  // The key of level I of the record being read, in place; False when it
  // cannot be read so.
  bool ReadKey(Integer I, const TGroupDataTreeNodeEh* Parent, TKey& K) const
  {
    TField* F = KeyFields[std::size_t(I)];
    Integer Slot = -1;
    // The row must already be entered, as the stored values and the slot are those of the record
    // being read. Without a key field, or without values to read directly, the caller turns to
    // GetKeyValue.
    const TRecValuesEh* V = F ? Table->GetStoredValues(F, Slot) : nullptr;
    if (!V)
      return false;
    K.Parent = Parent;
    K.Latin1 = QLatin1StringView();
    K.Utf16 = QStringView();
    size_t H = std::hash<const void*>()(Parent);
    switch (V->Tag(Slot)) {
    case TRecValuesEh::tEmpty:
    case TRecValuesEh::tNull: K.Form = kfNull; break;
    case TRecValuesEh::tShortInt:
    case TRecValuesEh::tByte:
    case TRecValuesEh::tSmallint:
    case TRecValuesEh::tWord:
    case TRecValuesEh::tInteger:
    case TRecValuesEh::tLongWord:
    case TRecValuesEh::tInt64:
      // The integer widths are brought to one form, so a 5 stored as a byte matches a 5 stored in
      // 64 bits.
      K.Form = kfInt;
      K.Int = V->Int64Value(Slot);
      H ^= std::hash<Int64>()(K.Int) * 31;
      break;
    case TRecValuesEh::tSingle:
    case TRecValuesEh::tDouble:
    case TRecValuesEh::tDate:
      K.Form = V->Tag(Slot) == TRecValuesEh::tDate ? kfDate : kfFloat;
      K.Float = V->Number(Slot);
      // NaN is not equal even to itself, so an entry for it could never be found again. Such a
      // record is left to the ordered search.
      if (std::isnan(K.Float))
        return false;
      // 0.0 and -0.0 compare as equal in TKeyEqual and therefore have to give the same hash.
      H ^= std::hash<double>()(K.Float == 0 ? 0.0 : K.Float) * 31;
      break;
    case TRecValuesEh::tLatin1:
    case TRecValuesEh::tUtf16:
      K.Form = kfText;
      V->Text(Slot, K.Latin1, K.Utf16);
      H ^= TextHash(K) * 31;
      break;
    default: return false;
    }
    H ^= K.Form;
    // The table takes the low bits: mix the high ones down.
    H ^= H >> 29;
    H *= 0xbf58476d1ce4e5b9ull;
    K.Hash = H ^ (H >> 32);
    return true;
  }

  // Remembers Group under the probe's key when its own key is identical.
  void Remember(const TKey& Probe, TGroupDataTreeNodeEh* Group)
  {
    const Variant& Own = Group->KeyValue();
    TKey K = Probe;
    switch (Probe.Form) {
    case kfNull:
      if (!Own.IsNull())
        return;
      break;
    case kfInt:
      if (Own.VType() != varInteger && Own.VType() != varSmallint && Own.VType() != varShortInt &&
          Own.VType() != varByte && Own.VType() != varWord && Own.VType() != varLongWord && Own.VType() != varInt64)
        return;
      if (Own.AsInt64() != Probe.Int)
        return;
      break;
    case kfFloat:
      if ((Own.VType() != varDouble && Own.VType() != varSingle) || Own.AsDouble() != Probe.Float)
        return;
      break;
    case kfDate:
      if (Own.VType() != varDate || Own.AsDouble() != Probe.Float)
        return;
      break;
    case kfText: {
      if (Own.VType() != varUString)
        return;
      // The probe's text lies in the record being read, so the remembered key needs text that
      // outlasts it. A deque leaves its elements in place when it grows at the end, which keeps
      // the view into this string good.
      Texts.push_back(Own.AsString());
      K.Latin1 = QLatin1StringView();
      K.Utf16 = QStringView(Texts.back());
      // The probe's hash is kept for the UTF-16 copy, which works because TextHash gives the same
      // result for both forms of a text.
      if (!TKeyEqual()(K, Probe)) {
        Texts.pop_back();
        return;
      }
      break;
    }
    }
    // Grown before the entry goes in. A table of 64 places takes 32 groups; for the 33rd, 33 * 2
    // exceeds 64 and the size becomes 128. The first entry turns the empty table into one of 64.
    if ((MetCount + 1) * 2 > Met.size())
      GrowMet();
    PutMet(K, Group);
  }

  TGroupDataTreeNodeEh* Find(const TKey& K) const
  {
    if (Met.empty())
      return nullptr;
    const std::size_t Mask = Met.size() - 1;
    // Linear probing from the place the hash gives. It is sure to stop, because at least half the
    // places are empty and an empty one ends the search.
    for (std::size_t I = K.Hash & Mask;; I = (I + 1) & Mask) {
      const TMet& M = Met[I];
      if (!M.Group)
        return nullptr;
      if (M.Key.Hash == K.Hash && TKeyEqual()(M.Key, K))
        return M.Group;
    }
  }

  // The feed of a footer definition, made on its first use.
  const TFeedPlan& PlanOf(TGridDataGroupFooterEh* Footer)
  {
    for (const TFeedPlan& P : Plans)
      if (P.Footer == Footer)
        return P;
    TFeedPlan P{Footer, {}};
    for (Integer J = 0; J < Footer->ColumnItems()->Count(); ++J) {
      TGridDataGroupFooterColumnItemEh* Item = Footer->ColumnItem(J);
      if (Item->ValueType() == gfvNonEh)
        continue;
      TField* F = Item->Field();
      // Items on the same field share one entry, so its value is read once per record even when a
      // sum and an average both use it. Fields, Values and ReadAt grow together; -1 in ReadAt
      // means not read yet, since rows start at 0.
      const auto It = std::find(Fields.begin(), Fields.end(), F);
      const Integer FieldIndex = Integer(It - Fields.begin());
      if (It == Fields.end()) {
        Fields.push_back(F);
        Values.emplace_back();
        ReadAt.push_back(-1);
      }
      P.Items.push_back({J, Item, FieldIndex, FGroups->HasCustomAggregateValue(Item)});
    }
    Plans.push_back(std::move(P));
    return Plans.back();
  }

  // Where a record of Group adds its values: every footer value of the
  // group and its ancestors, in the order of the walk. Made once per group
  // and kept while the pass's groups and footer values stand (no group made,
  // no recount begun); none where an item asks the handlers, whose calls may
  // change the tree.
  struct TFeedTarget {
    Variant* Value;
    TGridDataGroupFooterColumnItemEh* Item;
    Integer Field;
  };
  // Null tells the caller to walk the footers itself because a handler takes part. That answer is
  // remembered as well. A returned list holds plain pointers into the footers' value arrays.
  const std::vector<TFeedTarget>* TargetsOf(TGroupDataTreeNodeEh* Group, Integer FooterPass)
  {
    // Beginning a recount reassigns the value arrays, which the stored pointers would not survive,
    // so a new pass number empties the cache.
    if (FooterPass != TargetsPass) {
      Targets.clear();
      TargetsPass = FooterPass;
    }
    const auto Known = Targets.find(Group);
    if (Known != Targets.end())
      return Known->second.AskHandlers ? nullptr : &Known->second.List;
    TTargets& T = Targets[Group];
    ForEachFed(Group, [&](Variant& Value, const TFeedItem& It) {
      T.AskHandlers = T.AskHandlers || It.AskHandlers;
      T.List.push_back({&Value, It.Item, It.Field});
    });
    return T.AskHandlers ? nullptr : &T.List;
  }
  // Fn(value, item) for every footer value of Group and its ancestors that
  // a plan feeds; each footer and its values are read as it is reached.
  template <class F>
  void ForEachFed(TGroupDataTreeNodeEh* Group, F&& Fn)
  {
    // The climb goes on through the root, so a record also feeds the grand totals. Groups of any
    // depth above it are served on the way.
    for (TGroupDataTreeNodeEh* A = Group; A; A = A->Parent())
      for (Integer I = 0; I < A->FooterItemCount(); ++I) {
        TGroupDataTreeNodeEh* Footer = A->GetFooterItem(I);
        TGridDataGroupFooterEh* Def = Footer->DataGroupFooter();
        if (!Def)
          continue;
        std::vector<Variant>& Values = Footer->FooterValueArray();
        for (const TFeedItem& It : PlanOf(Def).Items)
          if (It.J < Integer(Values.size()))
            Fn(Values[std::size_t(It.J)], It);
      }
  }
  // After a group is made (it may take the address of one gone) or a
  // handler ran.
  void ForgetTargets() { Targets.clear(); }

  // Field I's value in the record of view row Row, read once per record.
  const Variant& ValueOf(Integer I, Integer Row)
  {
    // The cache is keyed by row number alone. It relies on a row keeping its contents during the
    // pass and on Row being the row currently entered.
    Variant& V = Values[std::size_t(I)];
    if (ReadAt[std::size_t(I)] == Row)
      return V;
    ReadAt[std::size_t(I)] = Row;
    TField* F = Fields[std::size_t(I)];
    V = F ? TypedValue(F) : Variant(Null);
    return V;
  }

  std::vector<TGridDataGroupLevelEh*> Levels;
  std::vector<TField*> KeyFields;

private:
  static size_t TextHash(const TKey& K)
  {
    // The same for a text in one byte a character and in two.
    size_t H = 1469598103934665603ull;
    if (K.Latin1.data())
      for (char C : K.Latin1)
        H = (H ^ static_cast<unsigned char>(C)) * 1099511628211ull;
    else
      for (QChar C : K.Utf16)
        H = (H ^ C.unicode()) * 1099511628211ull;
    return H;
  }
  // A number field's value as the field gives it, read in place; any other
  // field's through the field.
  Variant TypedValue(TField* F) const
  {
    Integer Slot = -1;
    const TRecValuesEh* V = Table->GetStoredValues(F, Slot);
    if (V) {
      const TRecValuesEh::TTag T = V->Tag(Slot);
      if (T == TRecValuesEh::tNull || T == TRecValuesEh::tEmpty)
        return Null;
      // Relies on the tags from tShortInt to tInteger standing next to each other. Longer integers
      // fall outside the range and take the way through the field, since they need not fit an
      // Integer.
      const bool Whole = T >= TRecValuesEh::tShortInt && T <= TRecValuesEh::tInteger;
      if (F->DataType() == ftFloat && (Whole || T == TRecValuesEh::tDouble || T == TRecValuesEh::tSingle))
        return Variant(V->Number(Slot));
      if ((F->DataType() == ftInteger || F->DataType() == ftSmallint || F->DataType() == ftAutoInc) && Whole)
        return Variant(Integer(V->Int64Value(Slot)));
    }
    return F->AsVariant();
  }

  // The groups met: open addressing over a power of two, at most half full.
  struct TMet {
    TKey Key;
    TGroupDataTreeNodeEh* Group = nullptr;
  };
  // Expects a free place in the table and a key that is not in it yet. Remember sees to the first
  // by growing beforehand, and is called after Find has missed.
  void PutMet(const TKey& K, TGroupDataTreeNodeEh* Group)
  {
    const std::size_t Mask = Met.size() - 1;
    std::size_t I = K.Hash & Mask;
    while (Met[I].Group)
      I = (I + 1) & Mask;
    Met[I] = {K, Group};
    ++MetCount;
  }
  // The place of an entry depends on the table size, so each one is put in again after doubling.
  // Starting at 64 and doubling keeps the size a power of two, which the masks depend on.
  void GrowMet()
  {
    std::vector<TMet> Old(std::max<std::size_t>(64, Met.size() * 2));
    Old.swap(Met);
    MetCount = 0;
    for (const TMet& M : Old)
      if (M.Group)
        PutMet(M.Key, M.Group);
  }

  TGridDataGroupsEh* FGroups;
  IMemTableEh* Table;
  std::vector<TMet> Met;
  std::size_t MetCount = 0;
  std::deque<String> Texts;   // the remembered keys' texts, in place while the pass lasts
  std::vector<TFeedPlan> Plans;
  struct TTargets {
    bool AskHandlers = false;
    std::vector<TFeedTarget> List;
  };
  std::unordered_map<const TGroupDataTreeNodeEh*, TTargets> Targets;
  Integer TargetsPass = -1;
  std::vector<TField*> Fields;
  std::vector<Variant> Values;
  std::vector<Integer> ReadAt;
};

// For each view row the loop goes down the levels: a group already met is found by the key read in
// place, otherwise PlaceInGroup searches for it or makes it, and finally the record is hung under
// the last group. With FeedFooters set the values must have been reset beforehand, as they are
// added to here.
void TGridGroupDataTreeEh::AddViewRecords(IMemTableEh* AIntMemTable, bool FeedFooters)
{
  TViewPass Pass(FGridDataGroups, AIntMemTable);
  const Integer N = Integer(Pass.Levels.size());
  const Integer Rows = AIntMemTable->InstantReadRowCount();
  for (Integer R = 0; R < Rows; ++R) {
    const auto Read = GroupingInstantRead(AIntMemTable, R);
    TGroupDataTreeNodeEh* Parent = Root();
    // Cleared by PlaceInGroup when it makes a group. Whatever lies below a new group has to be new
    // as well, so for the remaining levels of this row neither the shortcut nor the ordered search
    // is tried.
    bool Search = true;
    Integer I = 0;
    TViewPass::TKey K;
    for (; I < N && Pass.ReadKey(I, Parent, K); ++I) {
      TGroupDataTreeNodeEh* Group = Search ? Pass.Find(K) : nullptr;
      if (Group) {
        // -1 marks a group kept from before the rebuild that no record has reached yet. The first
        // one to arrive gives the group its row, so later rows leave it alone.
        if (Group->FDataSetRecordViewNo == -1)
          Group->FDataSetRecordViewNo = R;
      } else {
        Group = PlaceInGroup(Parent, I, Pass.Levels[std::size_t(I)]->GetKeyValue(), R, Search);
        Pass.Remember(K, Group);
        Pass.ForgetTargets();
      }
      Parent = Group;
    }
    // A key that cannot be read in place: the rest of the way by the
    // levels' own keys.
    for (; I < N; ++I) {
      Parent = PlaceInGroup(Parent, I, Pass.Levels[std::size_t(I)]->GetKeyValue(), R, Search);
      Pass.ForgetTargets();
    }
    // The record's key is its groups' keys, equal to its own values.
    TGroupDataTreeNodeEh* Node = PlaceRecord(Parent, R);
    // FFullKey is left empty on purpose: FullKey() derives it from the parents when asked.
    Node->FGroupDataTreeNodeType = dntDataSetRecordEh;
    Node->FDataGroupLevel = nullptr;
    Node->FDataSetRecordViewNo = R;
    Node->FKeyValue = Variant(R);
    Node->RowDataChanged();
    if (FeedFooters)
      this->FeedFooters(Node, Pass);
  }
}

void TGridGroupDataTreeEh::Clear()
{
  inherited::Clear();
  // The root outlives the clearing although its footer nodes do not. A count left over would make
  // Count() subtract footers that are gone.
  Root()->FFooterItemCount = 0;
  FFlatVisibleList.clear();
  FFlatListStale = false;
}

// Builds from nothing, so groups come up in the default expanded state. The records do not feed
// the footers here; RecalculateFootersValues does that. Without a table the tree holds just the
// root's footers.
void TGridGroupDataTreeEh::RebuildDataTree(IMemTableEh* AIntMemTable)
{
  Clear();
  BeginUpdate();
  {
    ScopeExit End([&] { EndUpdate(); });
    Root()->ResetFooters();
    if (AIntMemTable)
      AddViewRecords(AIntMemTable, false);
  }
  RebuildFlatVisibleList();
  UpdateAllDataRowHeights();
}

// Renews the records but keeps the groups, so a group that still has records keeps its expanded
// state. Groups that received no record are removed before the footers are finalised.
void TGridGroupDataTreeEh::RebuildDataTreeEx(IMemTableEh* AIntMemTable)
{
  BeginUpdate();
  {
    ScopeExit End([&] { EndUpdate(); });
    DeleteRecordNodes();
    // Groups whose level no longer stands at their depth go.
    std::vector<TGroupDataTreeNodeEh*> Stale;
    ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
      // Forgets the old row numbers, so that AddViewRecords can tell a group not reached yet from
      // one that already has its first row.
      N->FDataSetRecordViewNo = -1;
      if (N->NodeType() != dntDataGroupEh || N->Count() > 0)
        return;
      // Tree levels count from 1 and active levels from 0: a node at level 2 must belong to the
      // active level with index 1.
      const Integer Depth = N->Level() - 1;
      if (Depth >= FGridDataGroups->ActiveGroupLevelsCount() ||
          FGridDataGroups->ActiveGroupLevels(Depth) != N->DataGroupLevel())
        Stale.push_back(N);
    });
    for (auto It = Stale.rbegin(); It != Stale.rend(); ++It)
      DeleteNode(*It, true);
    if (Root()->FooterItemCount() != FGridDataGroups->Footers()->Count())
      Root()->ResetFooters();
    // One pass over the records places them and feeds the footers.
    const bool Footers = HasFooters();
    if (Footers)
      ResetFooterValues();
    // Taken after the reset, so a different number later on means that a handler began a recount
    // of its own during this pass.
    const Integer FooterPass = FFooterPasses;
    if (AIntMemTable)
      AddViewRecords(AIntMemTable, Footers);
    DeleteEmptyNodes();
    // A handler that changed the tree laid it out again itself.
    if (Footers && !FinalizeFooterValues(FooterPass))
      return;
  }
  RebuildFlatVisibleList();
  // The records are all new, their heights flagged when made.
  ForEachGroupNode(Root(), [](TGroupDataTreeNodeEh* N) { N->RowDataChanged(); });
}

// Binary search among children already ordered by SortOrder. The outcome lies in node and mode
// together: naAddChildEh with null means an empty parent, naAddChildEh with a node is the matching
// node itself, naInsertEh means before the node, naAddEh after the last one. Both ends are tested
// first, so keys arriving in order need no search.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeToInsertForKey1(TGroupDataTreeNodeEh* ParentNode,
                                                                   const Variant& Key1, TSortOrderEh SortOrder,
                                                                   TNodeAttachModeEh& InsertMode)
{
  const Integer Count = ParentNode->Count();
  if (Count == 0) {
    InsertMode = naAddChildEh;
    return nullptr;
  }
  TGroupDataTreeNodeEh* First = ParentNode->GetDataItem(0);
  if (GroupingKeyBefore(Key1, First->KeyValue(), SortOrder)) {
    InsertMode = naInsertEh;
    return First;
  }
  TGroupDataTreeNodeEh* Last = ParentNode->GetDataItem(Count - 1);
  if (GroupingKeyBefore(Last->KeyValue(), Key1, SortOrder)) {
    InsertMode = naAddEh;
    return Last;
  }
  // Ascending 10, 20, 30, 40 with key 25: Mid 1 (20) is before it, so Low is 1 and Mid 2; 30 is
  // after it, so High is 2 and Mid 1; 20 again gives Next 1, equal to Mid. The item behind, 30, is
  // returned with naInsertEh.
  Integer Low = 0;
  Integer High = Count - 1;
  Integer Mid = (Count - 1) / 2;
  for (;;) {
    TGroupDataTreeNodeEh* C = ParentNode->GetDataItem(Mid);
    Integer Next = 0;
    if (GroupingKeyBefore(Key1, C->KeyValue(), SortOrder)) {
      High = Mid;
      Next = (Mid + Low) / 2;
    } else if (GroupingKeyBefore(C->KeyValue(), Key1, SortOrder)) {
      Low = Mid;
      Next = (Mid + High) / 2;
    } else {
      // Equal, or not comparable: the same group.
      InsertMode = naAddChildEh;
      return C;
    }
    // With ordered keys this is reached from the branch where the key lies behind Mid and High is
    // Mid + 1, so the next item exists. It may be the match: with 10 and 20, key 20 stops at Mid
    // 0, and only here is it compared as equal with the last item.
    if (Next == Mid) {
      TGroupDataTreeNodeEh* R = ParentNode->GetDataItem(Mid + 1);
      InsertMode = CompareVarValuesEh(R->KeyValue(), Key1) == vrEqual ? naAddChildEh : naInsertEh;
      return R;
    }
    Mid = Next;
  }
}

// The common way to link groups and out-of-order records. A request to go last is turned into an
// insert before the first footer of the parent concerned; without footers the mode is passed on as
// it is. A null destination means the root.
void TGridGroupDataTreeEh::AddDataNode(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Destination,
                                       TNodeAttachModeEh Mode, bool ReIndex)
{
  if (!Destination)
    Destination = Root();
  // Footer children stay last.
  if (Mode == naAddChildEh && Destination->FooterItemCount() > 0) {
    AddNode(Node, Destination->GetFooterItem(0), naInsertEh, ReIndex);
    return;
  }
  TGroupDataTreeNodeEh* Parent = Destination->Parent();
  if (Mode == naAddEh && Parent && Parent->FooterItemCount() > 0) {
    AddNode(Node, Parent->GetFooterItem(0), naInsertEh, ReIndex);
    return;
  }
  AddNode(Node, Destination, Mode, ReIndex);
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddChildDataNode(const String& Text, TGroupDataTreeNodeEh* Parent,
                                                             TObject* Data)
{
  auto* Node = static_cast<TGroupDataTreeNodeEh*>(CreateNode(Text, Data));
  // Hold keeps the node from leaking if linking throws. Once the node is in the tree, Release
  // leaves it to the tree.
  TNewTreeNodeEh Hold(Node);
  AddDataNode(Node, Parent, naAddChildEh, true);
  Hold.Release();
  return Node;
}

// Returns the child of Parent for key K, making it if there is none. Search comes in True while
// Parent may already have groups and goes out False once a group was made. Parent is then new and
// empty, and the caller's next calls add below it without searching.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::PlaceInGroup(TGroupDataTreeNodeEh* Parent, Integer LevelIndex,
                                                         const Variant& K, Integer RecViewNo, bool& Search)
{
  TGridDataGroupLevelEh* Level = FGridDataGroups->ActiveGroupLevels(LevelIndex);
  TGroupDataTreeNodeEh* Pos = nullptr;
  TNodeAttachModeEh Mode = naAddChildEh;
  if (Search) {
    Pos = GetNodeToInsertForKey1(Parent, K, Level->SortOrder(), Mode);
    if (Pos && Mode == naAddChildEh) {
      // A group kept through a rebuild takes the row of the first record to reach it; a number
      // already set is not replaced.
      if (Pos->FDataSetRecordViewNo == -1)
        Pos->FDataSetRecordViewNo = RecViewNo;
      return Pos;
    }
    Search = false;
  }
  auto* Group = static_cast<TGroupDataTreeNodeEh*>(CreateNode(String(), nullptr));
  TNewTreeNodeEh Hold(Group);
  if (Pos)
    AddDataNode(Group, Pos, Mode, true);
  else
    AddDataNode(Group, Parent, naAddChildEh, true);
  Hold.Release();
  Group->FDataGroupLevel = Level;
  Group->FGroupDataTreeNodeType = dntDataGroupEh;
  Group->FDataSetRecordViewNo = RecViewNo;
  // The key has to be in the node before the next line, where the level makes the display text
  // from it.
  Group->FKeyValue = K;
  Group->FDisplayValue = Level->GetKeyValueAsText(Group);
  Group->SetExpanded(FGridDataGroups->DefaultStateExpanded());
  Group->RowDataChanged();
  // Comes after the level is set and the node linked: ResetFooters picks the definitions by the
  // level and reaches the grouping through the owning tree.
  Group->ResetFooters();
  return Group;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::PlaceRecord(TGroupDataTreeNodeEh* Group, Integer RecViewNo)
{
  auto* Node = static_cast<TGroupDataTreeNodeEh*>(CreateNode(String(), nullptr));
  TNewTreeNodeEh Hold(Node);
  const Integer Count = Group->Count();
  TGroupDataTreeNodeEh* Last = Count > 0 ? Group->GetDataItem(Count - 1) : nullptr;
  // Records come in view-row order in the common case: after the last one.
  if (Last && Last->NodeType() == dntDataSetRecordEh && Last->FDataSetRecordViewNo < RecViewNo &&
      Last->FKeyValue.VType() == varInteger) {
    // Count is the position behind the last record: in a group of 3 records and 1 footer the node
    // goes to index 3 and the footer moves to 4.
    AddNewChildAt(Node, Group, Count);   // before the footers
    Hold.Release();
    return Node;
  }
  TNodeAttachModeEh Mode = naAddChildEh;
  // Rows arriving out of order are placed by their number. A hit on the same number means "before
  // it" and not "inside it", since a record has no children; hence the changed mode below.
  TGroupDataTreeNodeEh* Pos = GetNodeToInsertForKey1(Group, Variant(RecViewNo), soAscEh, Mode);
  if (Pos)
    AddDataNode(Node, Pos, Mode == naAddChildEh ? naInsertEh : Mode, true);
  else
    AddDataNode(Node, Group, naAddChildEh, true);
  Hold.Release();
  return Node;
}

// Places by a complete key instead of the levels' current values. A last element that is Null or
// empty leaves the position to RecViewNo; otherwise that element wins, which is how INT_MAX puts a
// new record at the end of its group.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddRecordNodeForKey(const Variant& AKey, Integer RecViewNo)
{
  const Integer N = FGridDataGroups->ActiveGroupLevelsCount();
  TGroupDataTreeNodeEh* Parent = Root();
  bool Search = true;
  for (Integer I = 0; I < N; ++I)
    Parent = PlaceInGroup(Parent, I, AKey.GetElement(I), RecViewNo, Search);
  const Variant Row = AKey.GetElement(N);
  return PlaceRecord(Parent, Row.IsNull() || Row.IsEmpty() ? RecViewNo : Row.AsInteger());
}

// With From 3 and Delta 1, rows 3, 4 and 5 become 4, 5 and 6 while 0 to 2 stay. Group nodes shift
// too, as they carry the number of one of their records.
void TGridGroupDataTreeEh::ShiftViewNumbers(Integer From, Integer Delta)
{
  const Integer N = FGridDataGroups->ActiveGroupLevelsCount();
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* Node) {
    if (Node->FDataSetRecordViewNo < From)
      return;
    Node->FDataSetRecordViewNo += Delta;
    if (Node->NodeType() != dntDataSetRecordEh)
      return;
    // The sort key has to follow the row number, or later searches among the records would compare
    // outdated positions. A stored full key repeats the number in its last element and is
    // corrected as well.
    Node->FKeyValue = Variant(Node->FDataSetRecordViewNo);
    if (Node->FFullKey.IsArray())
      Node->FFullKey.PutElement(N, Variant(Node->FDataSetRecordViewNo));
  });
}

void TGridGroupDataTreeEh::RecordInserted(Integer RecNum)
{
  IMemTableEh* Table = FGridDataGroups->MemTable();
  if (!Table)
    return;
  // The rows from RecNum on move up first. Otherwise the new node would share its number with the
  // record that stood there before.
  ShiftViewNumbers(RecNum, 1);
  TDataSet* DS = FGridDataGroups->DataSet();
  // The key left by AppendDataRec applies only when the row reported is the one the dataset is
  // inserting. A row that appears for another reason is grouped by its own values.
  const bool Inserting = DS && DS->State() == dsInsert && Table->GetInstantReadCurRow() == RecNum;
  TGroupDataTreeNodeEh* Node = nullptr;
  {
    const auto Read = GroupingInstantRead(Table, RecNum);
    Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
    if (Inserting && !FGridDataGroups->InsertingKeyValue().IsEmpty()) {
      SetDataSetkeyValue();
      // The record goes where its group is, after the group's records.
      Key = FGridDataGroups->InsertingKeyValue();
    }
    // Cleared whether it was used or not, so it cannot catch a later record.
    FGridDataGroups->SetInsertingKeyValue(Variant());
    Node = NewRecordNode(Key, RecNum);
    // Puts the real row number in place of the INT_MAX a group's inserting key ends with. For an
    // ordinary key this changes nothing.
    Node->FFullKey.PutElement(FGridDataGroups->ActiveGroupLevelsCount(), Variant(RecNum));
  }
  // Opens the groups above a record that is being entered, so that its row is on view; other new
  // records leave the groups as they are.
  if (Inserting)
    ExpandNodePathToView(Node);
  RecalculateFootersValues();
  // Not covered by the recount above, which returns early when there are no footers.
  RebuildFlatVisibleList();
}

// Writes the group values of the inserting key into the fields of the level columns. The last
// element is a row position and is not written; a column without a field is skipped.
void TGridGroupDataTreeEh::SetDataSetkeyValue()
{
  const Variant& Key = FGridDataGroups->InsertingKeyValue();
  if (Key.IsEmpty())
    return;
  for (Integer I = 0; I < FGridDataGroups->ActiveGroupLevelsCount(); ++I) {
    TAxisBarEh* Column = FGridDataGroups->ActiveGroupLevels(I)->Column();
    if (TField* F = Column ? Column->Field() : nullptr)
      F->SetAsVariant(Key.GetElement(I));
  }
}

void TGridGroupDataTreeEh::RecordChanged(Integer RecNum)
{
  TGroupDataTreeNodeEh* Node = GetNodeByRecordViewNo(RecNum);
  if (!Node)
    return;
  const Variant Key = FGridDataGroups->GetKeyValueForViewRecNo(RecNum);
  // Both keys end in the same row number, so a difference means that a group value changed and the
  // record belongs in another group.
  if (CompareVarValuesEh(Key, Node->FullKey()) != vrEqual) {
    // UpdateRecordNodePosInTree takes the destination from the node's own key, so the new key must
    // be in place before the call.
    Node->FFullKey = Key;
    UpdateRecordNodePosInTree(Node);
    RebuildFlatVisibleList();
  } else {
    Node->RowDataChanged();
    // -1 when the record lies inside a collapsed group; there is no row on view whose height could
    // have changed.
    const Integer I = IndexOfVisibleNode(Node);
    if (I >= 0)
      FGridDataGroups->DataRowHeightChanged(I);
  }
  RecalculateFootersValues();
}

void TGridGroupDataTreeEh::UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* RecNode)
{
  // Key and row are copied out first, because the node is deleted and a new one is made at the new
  // place. Pointers to the old node do not survive this call.
  const Variant Key = RecNode->FullKey();
  const Integer Row = RecNode->DataSetRecordViewNo();
  DeleteRecordNode(RecNode);
  IMemTableEh* Table = FGridDataGroups->MemTable();
  if (!Table) {
    NewRecordNode(Key, Row);
    return;
  }
  const auto Read = GroupingInstantRead(Table, Row);
  NewRecordNode(Key, Row);
}

// Removes the record and then climbs, deleting groups left without data children. If it was the
// last record of the only city in a region, the city goes and the region after it. Footers do not
// keep a group alive, as Count() leaves them out.
void TGridGroupDataTreeEh::DeleteRecordNode(TGroupDataTreeNodeEh* RecNode)
{
  TGroupDataTreeNodeEh* Parent = RecNode->Parent();
  DeleteNode(RecNode, true);
  for (Integer Up = 0; Up < FGridDataGroups->ActiveGroupLevelsCount() && Parent && Parent != Root(); ++Up) {
    if (Parent->Count() > 0)
      break;
    // The next parent is read before the deletion, after which Parent no longer exists.
    TGroupDataTreeNodeEh* Next = Parent->Parent();
    DeleteNode(Parent, true);
    Parent = Next;
  }
}

void TGridGroupDataTreeEh::RecordDeleted(Integer RecNum)
{
  // Deleted before the shift: the following row is about to take over this number, and two records
  // would carry it at once.
  if (TGroupDataTreeNodeEh* Node = GetNodeByRecordViewNo(RecNum))
    DeleteRecordNode(Node);
  ShiftViewNumbers(RecNum + 1, -1);
  RecalculateFootersValues();
  RebuildFlatVisibleList();
}

// Moving row 2 to 5 makes 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 makes 5 into 2 and 2,
// 3, 4 into 3, 4, 5. The moved record is then placed anew, as its position inside the group may
// differ.
void TGridGroupDataTreeEh::RecordMoved(Integer OldRecNum, Integer RecNum)
{
  if (OldRecNum == RecNum || OldRecNum < 0 || RecNum < 0)
    return;
  // Looked up before the renumbering, while the old number still identifies it.
  TGroupDataTreeNodeEh* Moved = GetNodeByRecordViewNo(OldRecNum);
  const Integer N = FGridDataGroups->ActiveGroupLevelsCount();
  // The rows between close up behind the moved one; groups that pointed at
  // the moved row follow it.
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* Node) {
    Integer& V = Node->FDataSetRecordViewNo;
    if (V == OldRecNum)
      V = RecNum;
    else if (OldRecNum < RecNum && V > OldRecNum && V <= RecNum)
      --V;
    else if (RecNum < OldRecNum && V >= RecNum && V < OldRecNum)
      ++V;
    else
      return;
    if (Node->NodeType() != dntDataSetRecordEh)
      return;
    Node->FKeyValue = Variant(V);
    if (Node->FFullKey.IsArray())
      Node->FFullKey.PutElement(N, Variant(V));
  });
  // Records keep view-row order inside their group.
  if (Moved)
    UpdateRecordNodePosInTree(Moved);
  RecalculateFootersValues();
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::DeleteRecordNodes()
{
  std::vector<TGroupDataTreeNodeEh*> Records;
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
    if (N->NodeType() == dntDataSetRecordEh)
      Records.push_back(N);
  });
  // Last first, so that each removal leaves the positions before it alone.
  for (auto It = Records.rbegin(); It != Records.rend(); ++It)
    DeleteNode(*It, false);
  // The deletions above skip renumbering, so positions are restored here in one go instead of once
  // per record.
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) { ReindexChildren(N, false, -1, -1); });
  ReindexChildren(Root(), false, -1, -1);
}

void TGridGroupDataTreeEh::DeleteEmptyNodes()
{
  // Deepest first: a group emptied by its children's removal goes too.
  std::function<void(TGroupDataTreeNodeEh*)> Sweep = [&](TGroupDataTreeNodeEh* Parent) {
    if (HoldsRecords(Parent))
      return;
    // Counts down, so a deletion does not shift the children still to be looked at.
    for (Integer I = Parent->Count() - 1; I >= 0; --I) {
      TGroupDataTreeNodeEh* N = Parent->GetDataItem(I);
      if (N->NodeType() != dntDataGroupEh)
        continue;
      Sweep(N);
      if (N->Count() == 0)
        DeleteNode(N, true);
    }
  };
  Sweep(Root());
}

// Removes the groups standing exactly at Level, with what hangs below them, and the records
// everywhere. Groups above that level stay, with their expanded state.
void TGridGroupDataTreeEh::DeleteRecordNodesUpToLevel(Integer Level)
{
  std::vector<TGroupDataTreeNodeEh*> Doomed;
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
    if (N->Level() == Level && N->NodeType() == dntDataGroupEh)
      Doomed.push_back(N);
  });
  for (auto It = Doomed.rbegin(); It != Doomed.rend(); ++It)
    DeleteNode(*It, true);
  // Records straight under the surviving groups go as well: they are placed
  // again by the next rebuild.
  DeleteRecordNodes();
}

Integer TGridGroupDataTreeEh::CompareNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort)
{
  (void)ParamSort;
  auto* N1 = static_cast<TGroupDataTreeNodeEh*>(Node1);
  auto* N2 = static_cast<TGroupDataTreeNodeEh*>(Node2);
  // Data children of a node are either groups or records, so the first node's type settles it.
  // Records count as equal here; their order comes from their row numbers.
  if (N1->NodeType() != dntDataGroupEh)
    return 0;
  // The direction comes from the node's own level, so one comparison serves levels that sort in
  // opposite directions. Keys that cannot be compared count as equal.
  const TSortOrderEh Order = N1->DataGroupLevel() ? N1->DataGroupLevel()->SortOrder() : soAscEh;
  const TVariantRelationship R = CompareVarValuesEh(N1->KeyValue(), N2->KeyValue());
  const Integer Result = R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
  return Order == soDescEh ? -Result : Result;
}

void TGridGroupDataTreeEh::ResortLevel(Integer LevelIndex, TSortOrderEh SortOrder)
{
  (void)SortOrder;
  const TCompareNodesEh Compare = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
    return CompareNodes(A, B, P);
  };
  // The groups of active level 0 are children of the root, and those of active level 1 are
  // children of the nodes at tree level 1. Each parent's children are sorted on their own and
  // without recursion, so the levels below keep their order.
  if (LevelIndex == 0) {
    Root()->SortData(nullptr, false, Compare);
  } else {
    BeginUpdate();
    ScopeExit End([&] { EndUpdate(); });
    ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
      if (N->Level() == LevelIndex && N->NodeType() == dntDataGroupEh)
        N->SortData(nullptr, false, Compare);
    });
  }
  RebuildFlatVisibleList();
}

// Lists in display order the nodes that get a row: groups, their children when expanded, and
// visible footers. Footers of the root are left out, and those of a collapsed group are not
// reached at all.
void TGridGroupDataTreeEh::CollectFlatVisibleList() const
{
  FFlatVisibleList.clear();
  FFlatListStale = false;
  std::function<void(TGroupDataTreeNodeEh*)> Visit = [&](TGroupDataTreeNodeEh* Parent) {
    for (Integer I = 0; I < Parent->FullItemCount(); ++I) {
      TGroupDataTreeNodeEh* N = Parent->GetDataItem(I);
      if (!N->Visible())
        continue;
      if (N->NodeType() == dntDataGroupFooterEh) {
        if (Parent == Root() || !N->DataGroupFooter() || !N->DataGroupFooter()->Visible())
          continue;
        // The position Count() is the group's first footer. With FooterInGroupRow set its values
        // belong to the group's own row, so it gets none; further footers still do.
        if (I == Parent->Count() && Parent->DataGroupLevel() && Parent->DataGroupLevel()->FooterInGroupRow())
          continue;
        FFlatVisibleList.push_back(N);
        continue;
      }
      FFlatVisibleList.push_back(N);
      if (N->NodeType() == dntDataGroupEh && N->Expanded())
        Visit(N);
    }
  };
  Visit(Root());
}

const std::vector<TGroupDataTreeNodeEh*>& TGridGroupDataTreeEh::FlatVisibleList() const
{
  // Collects anew when the list was marked stale, without telling the grouping.
  // RebuildFlatVisibleList is the variant that does tell it.
  if (FFlatListStale)
    CollectFlatVisibleList();
  return FFlatVisibleList;
}

void TGridGroupDataTreeEh::RebuildFlatVisibleList()
{
  CollectFlatVisibleList();
  FGridDataGroups->GroupDataTreeChanged();
}

void TGridGroupDataTreeEh::ExpandedChanged(TBaseTreeNodeEh* Node)
{
  inherited::ExpandedChanged(Node);
  // During an update the caller changes many nodes and rebuilds once afterwards; a rebuild for
  // each node would make collapsing a level very slow.
  if (FUpateCount == 0)
    RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::CollapseLevel(Integer Level)
{
  {
    BeginUpdate();
    // The inner block closes the update before the list is rebuilt, also when something inside
    // throws. ExpandLevel and ExpandNodePathToView follow the same pattern.
    ScopeExit End([&] { EndUpdate(); });
    ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
      if (N->Level() == Level && N->NodeType() == dntDataGroupEh)
        N->SetExpanded(false);
    });
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::ExpandLevel(Integer Level)
{
  {
    BeginUpdate();
    ScopeExit End([&] { EndUpdate(); });
    ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
      if (N->Level() == Level && N->NodeType() == dntDataGroupEh)
        N->SetExpanded(true);
    });
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::ExpandNodePathToView(TGroupDataTreeNodeEh* Node)
{
  BeginUpdate();
  {
    ScopeExit End([&] { EndUpdate(); });
    for (TGroupDataTreeNodeEh* P = Node ? Node->Parent() : nullptr; P && P != Root(); P = P->Parent())
      P->SetExpanded(true);
  }
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::RebuildFooters()
{
  Root()->ResetFooters();
  ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
    if (N->NodeType() == dntDataGroupEh)
      N->ResetFooters();
  });
  // An inactive grouping still gets its footer nodes brought into line with the definitions, but
  // no totals, heights or visible rows.
  if (!FGridDataGroups->Active())
    return;
  RecalculateFootersValues();
  // Needed besides the recount, which leaves early when no footers are defined, as after the last
  // one was removed.
  UpdateAllDataRowHeights();
  RebuildFlatVisibleList();
}

bool TGridGroupDataTreeEh::HasFooters() const
{
  if (FGridDataGroups->Footers()->Count() > 0)
    return true;
  // Looks at the levels' own footers whether the level is active or not. At worst this causes a
  // recount that finds nothing to add up.
  for (Integer I = 0; I < FGridDataGroups->GroupLevels()->Count(); ++I)
    if (FGridDataGroups->GroupLevels()->GetItem(I)->Footers()->Count() > 0)
      return true;
  return false;
}

static void ResetNodeFooterValues(TGroupDataTreeNodeEh* N)
{
  for (Integer F = 0; F < N->FooterItemCount(); ++F) {
    TGroupDataTreeNodeEh* Footer = N->GetFooterItem(F);
    const std::size_t Items =
      Footer->DataGroupFooter() ? std::size_t(Footer->DataGroupFooter()->ColumnItems()->Count()) : 0;
    // Sized by the definition as it stands now, so items added or removed since the last pass are
    // allowed for.
    Footer->FooterValueArray().assign(Items, Variant());
  }
}

void TGridGroupDataTreeEh::ResetFooterValues()
{
  // The new number is a signal: a finalising walk under way sees it and stops, and a view pass
  // drops the value pointers it has cached.
  ++FFooterPasses;
  ResetNodeFooterValues(Root());
  ForEachGroupNode(Root(), [](TGroupDataTreeNodeEh* N) { ResetNodeFooterValues(N); });
}

// Adds one record to the totals of its groups and of the root. The record must be linked and its
// row entered. The quick way uses the cached pointers; where a handler takes part the footers are
// walked afresh for each record.
void TGridGroupDataTreeEh::FeedFooters(TGroupDataTreeNodeEh* Record, TViewPass& Pass)
{
  // Each field is read once per record, however many groups it feeds.
  const Integer Row = Record->DataSetRecordViewNo();
  if (const auto* Targets = Pass.TargetsOf(Record->Parent(), FFooterPasses)) {
    for (const TViewPass::TFeedTarget& T : *Targets)
      T.Item->AggregateFieldValue(*T.Value, Pass.ValueOf(T.Field, Row), Record, false);
    return;
  }
  Pass.ForEachFed(Record->Parent(), [&](Variant& Value, const TViewPass::TFeedItem& It) {
    It.Item->AggregateFieldValue(Value, Pass.ValueOf(It.Field, Row), Record, It.AskHandlers);
  });
  // The handlers asked may have changed the tree.
  Pass.ForgetTargets();
}

// A footer's handlers may change the table or the grouping under the walk:
// it stops once a node it stands in goes or a recount begins meanwhile,
// which leaves the values whole itself (finalised twice, an average would
// be divided twice).
static bool FinalizeNodeFooterValues(TGroupDataTreeNodeEh* N, const Integer& Passes)
{
  // Passes refers to the tree's live counter, so comparing it with this copy after each handler
  // reveals a recount started in between.
  const Integer Pass = Passes;
  const THeld<TGroupDataTreeNodeEh> Held(N);
  for (Integer F = 0; F < N->FooterItemCount(); ++F) {
    TGroupDataTreeNodeEh* Footer = N->GetFooterItem(F);
    TGridDataGroupFooterEh* Def = Footer->DataGroupFooter();
    if (!Def)
      continue;
    const THeld<TGroupDataTreeNodeEh> HeldFooter(Footer);
    const THeld<TGridDataGroupFooterEh> HeldDef(Def);
    // Both limits are read again on each turn, because a handler may have removed items or resized
    // the values.
    for (Integer J = 0; J < Def->ColumnItems()->Count() && J < Integer(Footer->FooterValueArray().size()); ++J) {
      // Worked on as a copy: a reference into the array would dangle if the handler had the values
      // reassigned.
      Variant Value = Footer->FooterValueArray()[std::size_t(J)];
      Def->ColumnItem(J)->FinalizeValue(Value);
      if (Held.Gone() || HeldFooter.Gone() || HeldDef.Gone() || Passes != Pass)
        return false;
      if (J < Integer(Footer->FooterValueArray().size()))
        Footer->FooterValueArray()[std::size_t(J)] = Value;
    }
  }
  return true;
}

bool TGridGroupDataTreeEh::FinalizeFooterValues(Integer Pass)
{
  // Feeding may already have set off another recount. The totals then belong to that one, and
  // finalising them here would do it a second time.
  if (FFooterPasses != Pass)
    return false;
  // What the handlers free waits for the walk.
  const TLibraryCall Call;
  const auto Walk = [&](const auto& Self, TGroupDataTreeNodeEh* From) -> bool {
    const THeld<TGroupDataTreeNodeEh> Held(From);
    // Record nodes are passed over, since only the root and the groups carry footers. The child
    // count is read anew on each turn.
    for (Integer I = HoldsRecords(From) ? From->Count() : 0; I < From->FullItemCount(); ++I) {
      TGroupDataTreeNodeEh* N = From->GetDataItem(I);
      // The order of the tests matters: once a node or the pass is gone, the result is returned
      // without touching From or N again.
      if (!FinalizeNodeFooterValues(N, FFooterPasses) || !Self(Self, N) || Held.Gone() || FFooterPasses != Pass)
        return false;
    }
    return true;
  };
  return FinalizeNodeFooterValues(Root(), FFooterPasses) && FFooterPasses == Pass && Walk(Walk, Root());
}

// Recounts from scratch: the values are emptied, each record with a valid row feeds its groups,
// and the results are finalised. This reads the whole view, so a single changed record costs as
// much as a full count.
void TGridGroupDataTreeEh::RecalculateFootersValues()
{
  if (!HasFooters())
    return;
  ResetFooterValues();
  const Integer FooterPass = FFooterPasses;
  if (IMemTableEh* Table = FGridDataGroups->MemTable()) {
    const Integer Rows = Table->InstantReadRowCount();
    TViewPass Pass(FGridDataGroups, Table);
    ForEachNode(Root(), [&](TGroupDataTreeNodeEh* N) {
      // Nodes whose row lies outside the view are skipped, as such a row cannot be entered.
      if (N->NodeType() != dntDataSetRecordEh || N->DataSetRecordViewNo() < 0 || N->DataSetRecordViewNo() >= Rows)
        return;
      const auto Read = GroupingInstantRead(Table, N->DataSetRecordViewNo());
      FeedFooters(N, Pass);
    });
  }
  // A handler that changed the tree laid it out again itself.
  if (!FinalizeFooterValues(FooterPass))
    return;
  UpdateAllDataRowHeights();
  RebuildFlatVisibleList();
}

void TGridGroupDataTreeEh::UpdateAllDataRowHeights()
{
  // Heights are read lazily: each node recomputes on its next reading.
  ForEachNode(Root(), [](TGroupDataTreeNodeEh* N) { N->RowDataChanged(); });
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNodeByRecordViewNo(Integer RecordViewNo)
{
  TGroupDataTreeNodeEh* Found = nullptr;
  std::function<bool(TGroupDataTreeNodeEh*)> Walk = [&](TGroupDataTreeNodeEh* Parent) {
    for (Integer I = 0; I < Parent->Count(); ++I) {
      TGroupDataTreeNodeEh* N = Parent->GetDataItem(I);
      // Groups carry row numbers too, so the type is tested before the number. Footers are not
      // looked at, since the loop ends at Count().
      if (N->NodeType() == dntDataSetRecordEh) {
        if (N->DataSetRecordViewNo() == RecordViewNo) {
          Found = N;
          return true;
        }
        continue;
      }
      if (Walk(N))
        return true;
    }
    return false;
  };
  Walk(Root());
  return Found;
}

Integer TGridGroupDataTreeEh::IndexOfVisibleNode(TGroupDataTreeNodeEh* Node) const
{
  const std::vector<TGroupDataTreeNodeEh*>& List = FlatVisibleList();
  const auto It = std::find(List.begin(), List.end(), Node);
  return It == List.end() ? -1 : Integer(It - List.begin());
}

// A group row carries the number of a record and stands before that record in the list, so for
// such a number the index of the group row is returned. -1 means that no visible row has it.
Integer TGridGroupDataTreeEh::IndexOfVisibleRecordViewNo(Integer RecordViewNo) const
{
  const std::vector<TGroupDataTreeNodeEh*>& List = FlatVisibleList();
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I]->DataSetRecordViewNo() == RecordViewNo)
      return Integer(I);
  return -1;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetFirstNodeAtLevel(Integer Level)
{
  return GetNextNodeAtLevel(nullptr, Level);
}

// Follows the visible order, so groups inside collapsed parents are not found. A null node starts
// from the first visible one.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetNextNodeAtLevel(TGroupDataTreeNodeEh* Node, Integer Level)
{
  TGroupDataTreeNodeEh* N = Node ? GetNextVisible(Node, false) : GetFirstVisible();
  while (N && N->Level() != Level)
    N = GetNextVisible(N, false);
  return N;
}

// ---------------------------------------------------------------------------
// The grouping.

TGridDataGroupsEh::TGridDataGroupsEh(TComponent* AGrid, TClass LevelClass)
  : FFootersDefValues(std::make_unique<TGridDataGroupFootersDefValuesEh>(this)), FGrid(AGrid),
    FGroupRowDefValues(std::make_unique<TGridDataGroupRowDefValuesEh>(this))
{
  FGroupLevels.reset(CreateGroupLevels(LevelClass ? LevelClass : TGridDataGroupLevelEh::StaticClass()));
  FGroupDataTree = std::make_unique<TGridGroupDataTreeEh>(this);
  FFooters = std::make_unique<TGridDataGroupFootersEh>(this, TGridDataGroupFooterEh::StaticClass());
  FFont = std::make_unique<TFont>();
  FollowOwnFont(FFont.get(), FParentFont, [this] { DrawParamsChanged(); });
}

TGridDataGroupsEh::~TGridDataGroupsEh()
{
  // Set first: from here on the notices that would rebuild levels, redo footers or repaint the
  // grid are ignored.
  FDestroying = true;
  // The tree's nodes go with their footers' values, which tell the grid.
  RunReportingErrors(this, [this] { FGroupDataTree->Clear(); });
  // Footers and levels go while the grouping they report to still stands.
  FActive = false;
  FFooters.reset();
  FGroupLevels.reset();
  // The tree object goes last, after the levels. It was emptied above, so no node is left pointing
  // at a level that is gone.
  FGroupDataTree.reset();
}

void TGridDataGroupsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TGridDataGroupsEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  SetActive(S->Active());
  FGroupLevels->Assign(S->GroupLevels());
  SetGroupPanelVisible(S->GroupPanelVisible());
}

TGridDataGroupLevelsEh* TGridDataGroupsEh::CreateGroupLevels(TClass LevelClass)
{
  return new TGridDataGroupLevelsEh(this, LevelClass);
}

// Follows the grid when it is a visual control, otherwise falls back to the grouping's own colour.
// DefaultFont does the same for the font.
TColor TGridDataGroupsEh::DefaultColor() const
{
  if (auto* Control = dynamic_cast<TControl*>(FGrid))
    return Control->Color();
  return FColor;
}

TFont* TGridDataGroupsEh::DefaultFont() const
{
  if (auto* Control = dynamic_cast<TControl*>(FGrid))
    return Control->Font();
  return FFont.get();
}

void TGridDataGroupsEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  ActiveChanged();
}

void TGridDataGroupsEh::SetColor(TColor Value)
{
  FColor = Value;
  FParentColor = false;
  DrawParamsChanged();
}

void TGridDataGroupsEh::SetParentColor(bool Value)
{
  if (Value == FParentColor)
    return;
  FParentColor = Value;
  DrawParamsChanged();
}

TFont* TGridDataGroupsEh::Font() const { return FParentFont ? DefaultFont() : FFont.get(); }

void TGridDataGroupsEh::SetFont(TFont* Value)
{
  FFont->Assign(Value);
  FParentFont = false;
  DrawParamsChanged();
}

void TGridDataGroupsEh::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  if (!Value)
    FFont->Assign(DefaultFont());
  FParentFont = Value;
  DrawParamsChanged();
}

void TGridDataGroupsEh::SetGroupPanelVisible(bool Value)
{
  if (Value == FGroupPanelVisible)
    return;
  FGroupPanelVisible = Value;
  ActiveGroupingStructChanged();
}

void TGridDataGroupsEh::SetShiftFolldataGroupRow(bool Value)
{
  if (Value == FShiftFolldataGroupRow)
    return;
  FShiftFolldataGroupRow = Value;
  DrawParamsChanged();
}

// The position counts only levels that have a column, so it can differ from the index in the
// collection: with columns on the first and third level, the third has active index 1.
Integer TGridDataGroupsEh::IndexOfActiveLevel(const TGridDataGroupLevelEh* Level) const
{
  const auto It = std::find(FActiveGroupLevels.begin(), FActiveGroupLevels.end(), Level);
  return It == FActiveGroupLevels.end() ? -1 : Integer(It - FActiveGroupLevels.begin());
}

Variant TGridDataGroupsEh::GetKeyValueForViewRecNo(Integer ViewRecNo)
{
  const Integer N = ActiveGroupLevelsCount();
  Variant Key = NewGroupingKey(N);
  const auto Fill = [&] {
    for (Integer I = 0; I < N; ++I)
      Key.PutElement(I, FActiveGroupLevels[std::size_t(I)]->GetKeyValue());
  };
  IMemTableEh* Table = MemTable();
  // A row already being read is used as it is; any other one is entered for the time the level
  // values are taken.
  if (Table && Table->InstantReadViewRow() != ViewRecNo) {
    const auto Read = GroupingInstantRead(Table, ViewRecNo);
    Fill();
  } else {
    Fill();
  }
  Key.PutElement(N, Variant(ViewRecNo));
  return Key;
}

// Compares the levels that now have a column with the remembered ones from the front and cuts the
// tree at the first difference. Going from A, B, C to A, C matches one level: the groups at tree
// level 2 go and those of A stay. Nothing happens when both lists agree in full.
void TGridDataGroupsEh::UpdateActiveGroupLevels()
{
  if (FDestroying)
    return;
  std::vector<TGridDataGroupLevelEh*> Levels;
  for (Integer I = 0; I < FGroupLevels->Count(); ++I)
    if (FGroupLevels->GetItem(I)->Column())
      Levels.push_back(FGroupLevels->GetItem(I));
  std::size_t Matching = 0;
  // The column is compared as well, because a level may be given another one while remaining the
  // same object in the same place.
  while (Matching < Levels.size() && Matching < FActiveGroupLevels.size() &&
         Levels[Matching] == FActiveGroupLevels[Matching] &&
         Levels[Matching]->Column() == FActiveGroupColumns[Matching])
    ++Matching;
  if (Matching == Levels.size() && Matching == FActiveGroupLevels.size())
    return;
  // The groups of the levels that still match keep their expanded state.
  FGroupDataTree->DeleteRecordNodesUpToLevel(Integer(Matching) + 1);
  FGroupDataTree->BeginUpdate();
  IMemTableEh* Table = MemTable();
  if (Table)
    Table->MTDisableControls();
  {
    // The table's controls are enabled again and the tree's update is closed even if the
    // rebuilding throws, in the reverse order of their start.
    ScopeExit Enable([&] {
      if (Table)
        Table->MTEnableControls(true);
      FGroupDataTree->EndUpdate();
    });
    RebuildActiveGroupLevels();
  }
  // Comes after the block, so the tree is no longer held in an update when the grouping starts on
  // its new structure.
  if (FActive)
    ActiveGroupingStructChanged();
}

// Fills the two lists side by side, so the same index gives a level and the column it had at this
// moment. The next comparison depends on that.
void TGridDataGroupsEh::RebuildActiveGroupLevels()
{
  FActiveGroupLevels.clear();
  FActiveGroupColumns.clear();
  for (Integer I = 0; I < FGroupLevels->Count(); ++I) {
    TGridDataGroupLevelEh* Level = FGroupLevels->GetItem(I);
    if (!Level->Column())
      continue;
    FActiveGroupLevels.push_back(Level);
    FActiveGroupColumns.push_back(Level->Column());
  }
}

void TGridDataGroupsEh::ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder)
{
  FGroupDataTree->ResortLevel(LevelIndex, SortOrder);
}

void TGridDataGroupsEh::DrawParamsChanged()
{
  if (!FDestroying)
    InvalidateGrid();
}

// The grouping's own footers come first, then those of each level in the collection, active or
// not.
std::vector<TGridDataGroupFootersEh*> TGridDataGroupsEh::AllFooterCollections() const
{
  std::vector<TGridDataGroupFootersEh*> All{FFooters.get()};
  for (Integer L = 0; L < FGroupLevels->Count(); ++L)
    All.push_back(FGroupLevels->GetItem(L)->Footers());
  return All;
}

// Every footer, the levels' own included, keeps one item per column bound
// to the column itself, whether grouping is on or not: a total is painted
// under the column it sums after any move, insert or clear.
void TGridDataGroupsEh::ColumnsChanged(const std::vector<TAxisBarEh*>& Columns)
{
  if (GridLoading() || FDestroying)
    return;
  const std::vector<TGridDataGroupFootersEh*> All = AllFooterCollections();
  // Items read from a form description are bound by their position once
  // the columns are loaded: until then they stay as they were read.
  if (!FColumsLoaded)
    for (TGridDataGroupFootersEh* Footers : All)
      for (Integer F = 0; F < Footers->Count(); ++F)
        for (Integer I = 0; I < Footers->GetFooter(F)->ColumnItems()->Count(); ++I)
          if (!Footers->GetFooter(F)->ColumnItem(I)->Column())
            return;
  // In the loop below the call stands before the "or", so each footer is updated even after an
  // earlier one reported a change. The tree is rebuilt once at the end.
  bool Changed = false;
  for (TGridDataGroupFootersEh* Footers : All)
    for (Integer I = 0; I < Footers->Count(); ++I)
      Changed = Footers->GetFooter(I)->UpdateColumnItems(Columns) || Changed;
  if (Changed && FActive && FGroupDataTree)
    FGroupDataTree->RebuildFooters();
}

// With 3 stored items and 5 columns two items are added, then items 0 to 4 are bound in column
// order. Items beyond the number of columns are left as they are.
void TGridDataGroupsEh::ColumnsLoaded(const std::vector<TAxisBarEh*>& Columns)
{
  FColumsLoaded = true;
  // Item j of every footer, a level's own included, was written for column j.
  const std::vector<TGridDataGroupFootersEh*> All = AllFooterCollections();
  for (TGridDataGroupFootersEh* Footers : All)
    for (Integer F = 0; F < Footers->Count(); ++F) {
      TGridDataGroupFooterColumnItemsEh* Items = Footers->GetFooter(F)->ColumnItems();
      while (Items->Count() < Integer(Columns.size()))
        Items->Add();
      for (Integer I = 0; I < Integer(Columns.size()); ++I) {
        Items->GetItem(I)->SetColumn(Columns[std::size_t(I)]);
        Items->GetItem(I)->SetFieldName(Columns[std::size_t(I)]->FieldName());
      }
    }
}

// Defaults and levels may report a change while the constructor has not yet made the tree, or
// during destruction; both are ignored.
void TGridDataGroupsEh::FooterStructureChanged()
{
  if (FGroupDataTree && !FDestroying)
    FGroupDataTree->RebuildFooters();
}

void TGridDataGroupsEh::FooterValuesChanged()
{
  if (!FGroupDataTree || FDestroying || !IsGroupingWorks())
    return;
  FGroupDataTree->RecalculateFootersValues();
  // Repeats the marking for the cases where the recount leaves early and does not reach its own.
  FGroupDataTree->UpdateAllDataRowHeights();
}

String TGridDataGroupsEh::GridName() const { return FGrid ? FGrid->Name() : String(); }

// Makes the grouping's classes known by name with the properties that can be stored. A change to a
// name here affects descriptions that were saved with it.
void RegisterDBGridEhGroupingClasses()
{
  RegisterEnum<TGroupFooterValueTypeEh>("TGroupFooterValueTypeEh",
                                        {"gfvNonEh", "gfvSumEh", "gfvAvgEh", "gfvCountEh", "gfvMaxEh", "gfvMinEh",
                                         "gfvStaticTextEh", "gfvCustomEh"});
  using CI = TGridDataGroupFooterColumnItemEh;
  // The flags ending in Stored can be set by name but are not written themselves. They decide
  // whether the value beside them is written, so an item that follows a default is not saved with
  // a value of its own.
  RegisterClassInfo<CI, TCollectionItem>("TGridDataGroupFooterColumnItemEh")
    .Property("Alignment", &CI::Alignment, &CI::SetAlignment, taRightJustify)
    .Property("DisplayFormat", &CI::DisplayFormat, &CI::SetDisplayFormat, String())
    .Property("ValueType", &CI::ValueType, &CI::SetValueType, gfvNonEh)
    .Property("Text", &CI::Text, &CI::SetText, String())
    .Property("RunTimeCustomizable", &CI::RunTimeCustomizable, &CI::SetRunTimeCustomizable)
    .Stored(&CI::RunTimeCustomizableStored)
    .Property("RunTimeCustomizableStored", &CI::RunTimeCustomizableStored, &CI::SetRunTimeCustomizableStored)
    .Stored(false)
    // ParentFont before Font: a font read after it stays the item's own.
    .Property("ParentColor", &CI::ParentColor, &CI::SetParentColor, true)
    .Property("Color", &CI::OwnColor, &CI::SetColor).Stored(&CI::IsColorStored)
      .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentFont", &CI::ParentFont, &CI::SetParentFont, true)
    .Property("Font", &CI::OwnFont, &CI::SetFont).Stored(&CI::IsFontStored)
    .Property("ShowFunctionName", &CI::ShowFunctionName, &CI::SetShowFunctionName)
    .Stored(&CI::IsShowFunctionNameStored)
    .Property("ShowFunctionNameStored", &CI::ShowFunctionNameStored, &CI::SetShowFunctionNameStored)
    .Stored(false);
  RegisterClassInfo<TGridDataGroupFooterColumnItemsEh, TCollection>("TGridDataGroupFooterColumnItemsEh");
  using GF = TGridDataGroupFooterEh;
  RegisterClassInfo<GF, TCollectionItem>("TGridDataGroupFooterEh")
    .Property("Color", &GF::OwnColor, &GF::SetColor).Stored(&GF::IsColorStored)
      .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ColumnItems", &GF::ColumnItems)
    .Property("Font", &GF::OwnFont, &GF::SetFont).Stored(&GF::IsFontStored)
    .Property("ParentColor", &GF::ParentColor, &GF::SetParentColor, true)
    .Property("ParentFont", &GF::ParentFont, &GF::SetParentFont, true)
    .Property("RunTimeCustomizable", &GF::RunTimeCustomizable, &GF::SetRunTimeCustomizable)
    .Stored(&GF::RunTimeCustomizableStored)
    .Property("ShowFunctionName", &GF::ShowFunctionName, &GF::SetShowFunctionName)
    .Stored(&GF::ShowFunctionNameStored)
    .Property("Visible", &GF::Visible, &GF::SetVisible);
  RegisterClassInfo<TGridDataGroupFootersEh, TCollection>("TGridDataGroupFootersEh");
  using GL = TGridDataGroupLevelEh;
  // A level's own height or lines are kept whatever the grid's default is.
  RegisterClassInfo<GL, TCollectionItem>("TGridDataGroupLevelEh")
    .Property("RowHeight", &GL::RowHeight, &GL::SetRowHeight)
    .Stored(&GL::RowHeightStored)
    .Property("RowHeightStored", &GL::RowHeightStored, &GL::SetRowHeightStored)
    .Stored(false)
    .Property("RowLines", &GL::RowLines, &GL::SetRowLines)
    .Stored(&GL::RowLinesStored)
    .Property("RowLinesStored", &GL::RowLinesStored, &GL::SetRowLinesStored)
    .Stored(false);
  RegisterClassInfo<TGridDataGroupLevelsEh, TCollection>("TGridDataGroupLevelsEh");
  using FD = TGridDataGroupFootersDefValuesEh;
  RegisterClassInfo<FD, TPersistent>("TGridDataGroupFootersDefValuesEh")
    .Property("ShowFunctionName", &FD::ShowFunctionName, &FD::SetShowFunctionName, false)
    .Property("RunTimeCustomizable", &FD::RunTimeCustomizable, &FD::SetRunTimeCustomizable, false);
  using LP = TGridGroupLinePenEh;
  RegisterClassInfo<LP, TPersistent>("TGridGroupLinePenEh")
    .Property("Color", &LP::Color, &LP::SetColor, clDefault).Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("Width", &LP::Width, &LP::SetWidth, 1);
  using RD = TGridDataGroupRowDefValuesEh;
  RegisterClassInfo<RD, TPersistent>("TGridDataGroupRowDefValuesEh")
    .Property("FooterInGroupRow", &RD::FooterInGroupRow, &RD::SetFooterInGroupRow, false)
    .Property("RowHeight", &RD::RowHeight, &RD::SetRowHeight, 0)
    .Property("RowLines", &RD::RowLines, &RD::SetRowLines, 0)
    .Property("BottomLine", &RD::BottomLine, &RD::SetBottomLine);
  using GD = TGridDataGroupsEh;
  // ParentColor and ParentFont before Color and Font: a colour or font read
  // after them stays the grouping's own.
  RegisterClassInfo<GD, TPersistent>("TGridDataGroupsEh")
    .Property("Active", &GD::Active, &GD::SetActive, false)
    .Property("ParentColor", &GD::ParentColor, &GD::SetParentColor, true)
    .Property("Color", &GD::Color, &GD::SetColor).Stored(&GD::IsColorStored)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("DefaultStateExpanded", &GD::DefaultStateExpanded, &GD::SetDefaultStateExpanded, false)
    .Property("ParentFont", &GD::ParentFont, &GD::SetParentFont, true)
    .Property("Font", &GD::Font, &GD::SetFont).Stored(&GD::IsFontStored)
    .Property("Footers", &GD::Footers)
    .Property("FootersDefValues", &GD::FootersDefValues)
    .Property("GroupLevels", &GD::GroupLevels)
    .Property("GroupPanelVisible", &GD::GroupPanelVisible, &GD::SetGroupPanelVisible, false)
    .Property("GroupRowDefValues", &GD::GroupRowDefValues)
    .Property("ShiftFolldataGroupRow", &GD::ShiftFolldataGroupRow, &GD::SetShiftFolldataGroupRow, true);
}
