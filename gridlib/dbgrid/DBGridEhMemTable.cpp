// DBGridEhMemTable.cpp: the data grid over a memory table: every view row a
// grid row read without moving the cursor, the rows a lazily fetching table
// still owes, tree cells, and the sort the title markers ask of the table.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Width of one tree level inside a cell. The area width, the painted slots and the click test all
// multiply by it, so a click lands in the slot that was drawn.
constexpr Integer TreeSlotWidth = 18;

// A memory table sorts itself: its sort order is built from the markers,
// in their sort index order.
class TMemTableFeaturesEh : public TDatasetFeaturesEh {
public:
  void ApplySorting(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) override
  {
    (void)IsReopen;
    // A dataset that is no memory table is left as it is, even if this object is registered for
    // its class.
    auto* Table = dynamic_cast<TCustomMemTableEh*>(DataSet);
    if (!Table)
      return;
    Table->SetSortOrder(SortOrderOfMarkersEh(Grid));
  }
  void ApplyFilter(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) override
  {
    (void)IsReopen;
    if (auto* Table = dynamic_cast<TCustomMemTableEh*>(DataSet))
      ApplyGridSTFilterToMemTableEh(Grid, Table);
  }
};

// The registered dataset features, by dataset class; the memory table's and
// the ADO datasets' own from the start.
std::map<TClass, std::shared_ptr<TDatasetFeaturesEh>>& DatasetFeaturesRegistry()
{
  // Built on the first call, so a registration made during static start-up already finds the two
  // default entries in place.
  static std::map<TClass, std::shared_ptr<TDatasetFeaturesEh>> Registry{
    {TCustomMemTableEh::StaticClass(), std::make_shared<TMemTableFeaturesEh>()},
    {TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh()}};
  return Registry;
}

} // namespace

// ---------------------------------------------------------------------------
// Dataset features.

void RegisterDatasetFeaturesEh(TClass DataSetClass, std::shared_ptr<TDatasetFeaturesEh> Features)
{
  // Registering a class again replaces its entry. The old features object dies with its last
  // shared owner, so a raw pointer got earlier from FindDataSetFeaturesEh must not be kept across
  // this call.
  DatasetFeaturesRegistry()[DataSetClass] = std::move(Features);
}

void UnregisterDatasetFeaturesEh(TClass DataSetClass)
{
  DatasetFeaturesRegistry().erase(DataSetClass);
}

// Returns a pointer the registry still owns, or null for a null dataset or no match. A class
// derived from TCustomADODataSet without its own entry misses on the first round and is found when
// the loop reaches that parent.
TDatasetFeaturesEh* FindDataSetFeaturesEh(const TDataSet* DataSet)
{
  if (!DataSet)
    return nullptr;
  const auto& Registry = DatasetFeaturesRegistry();
  // The nearest registered ancestor of the dataset's class; a class the
  // registry holds no parents of answers by what it is.
  for (TClass C = DataSet->ClassType(); C; C = C->ParentClass()) {
    const auto It = Registry.find(C);
    if (It != Registry.end())
      return It->second.get();
  }
  // This second search runs in the map's key order, so if several entries accept the dataset the
  // first in that order answers, not the nearest class.
  for (const auto& [Class, Features] : Registry)
    if (Class->IsInstance && Class->IsInstance(DataSet))
      return Features.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// The memory table of the grid.

void TCustomDBGridEh::SetTryUseMemTableInt(bool Value)
{
  if (Value == FTryUseMemTableInt)
    return;
  FTryUseMemTableInt = Value;
  // The table is attached or dropped before the layout, since UseViewScroll depends on which table
  // is set.
  UpdateIntMemTable();
  LayoutChanged();
}

// Works out which table the grid should use now, null if the option is off, the grid or dataset is
// being destroyed, the link is inactive or the dataset is no memory table, and swaps only when
// that differs from the current one.
void TCustomDBGridEh::UpdateIntMemTable()
{
  IMemTableEh* New = nullptr;
  if (FTryUseMemTableInt && !IsDestroying() && DataLink()->Active()) {
    TDataSet* DS = DataLink()->DataSet();
    if (DS && !DS->ComponentState().Contains(csDestroying))
      New = dynamic_cast<IMemTableEh*>(DS);
  }
  IMemTableEh* Old = IntMemTable();
  if (New == Old)
    return;
  // Must come before the switch: InstantReadLeaveRow works on IntMemTable(), so an entry still
  // marked as a view row would leave a row on the new table that was never entered there.
  LeaveInstantReadsOf(Old);
  if (Old)
    Old->UnregisterEventReceiver(FMTEventReceiver.get());
  SetIntMemTable(New);
  if (New) {
    New->RegisterEventReceiver(FMTEventReceiver.get());
    // The group tree reads keys and footer values through the columns'
    // fields: still the old dataset's until the layout binds them.
    BindAxisBars();
    // Sent after the new table is set, because MTViewEvent returns early without one. Without
    // grouping it ends in UpdateViewRowLayout, which makes the grid rows match the new table.
    MTViewEvent(-1, mtViewDataChangedEh, -1);
  }
}

// Lets go of the table in the same order as UpdateIntMemTable, but picks no successor and does not
// lay the rows out again.
void TCustomDBGridEh::DetachIntMemTable()
{
  LeaveInstantReadsOf(IntMemTable());
  if (IMemTableEh* Table = IntMemTable())
    Table->UnregisterEventReceiver(FMTEventReceiver.get());
  SetIntMemTable(nullptr);
}

// A handler under a paint may switch or free the table whose rows the paint
// has entered: those rows are left on that table now (unless it is on its
// way out), and nothing is left or restored on the next one.
void TCustomDBGridEh::LeaveInstantReadsOf(IMemTableEh* Table)
{
  auto* Component = dynamic_cast<TComponent*>(Table);
  const bool Going = !Component || Component->ComponentState().Contains(csDestroying);
  // The entries are neutralised, not removed: each pending InstantReadLeaveRow still pops its own
  // entry, so the stack stays balanced while the paint unwinds.
  for (TInstantReadEntry& E : FInstantReadStack) {
    if (E.ViewRow && !Going)
      RunReportingErrors(this, [&] { Table->InstantReadLeave(); });
    E.ViewRow = false;
    E.OldActive = NoRowToRestore;
  }
}

bool TCustomDBGridEh::UseViewScroll()
{
  return IntMemTable() && DataLink()->Active() && (!FCenter || FCenter->TryUseViewScroll());
}

bool TCustomDBGridEh::IsExtendedScrollingMode()
{
  return UseViewScroll() && (!FCenter || FCenter->UseExtendedScrollingForMemTable());
}

// The count matches the row numbers InstantReadEnterRow takes: visible group nodes when grouped,
// view rows of the memory table in view scroll, otherwise the records the data link buffers.
Integer TCustomDBGridEh::InstantReadRecordCount()
{
  if (IsGroupingWorks())
    return FDataGrouping->GroupDataTree()->FlatVisibleCount();
  if (UseViewScroll())
    return IntMemTable()->InstantReadRowCount();
  return DataLink()->Active() ? DataLink()->RecordCount() : 0;
}

Integer TCustomDBGridEh::CurrentDataRow()
{
  // A current node that is not among the visible ones has a negative index and counts as row 0.
  if (IsGroupingWorks())
    return std::max(FDataGrouping->GroupDataTree()->IndexOfVisibleNode(FCurGroupDataNode), 0);
  if (UseViewScroll())
    return IntMemTable()->GetInstantReadCurRow();
  return DataLink()->ActiveRecord();
}

// During a read this is the row entered last, which may differ from the current row; outside a
// read the two are the same.
Integer TCustomDBGridEh::InstantReadDataRow()
{
  return FInstantReadStack.empty() ? CurrentDataRow() : FInstantReadStack.back().Row;
}

// Makes a grid row the one being read and pushes how to undo it. Calls may nest, and each needs
// one InstantReadLeaveRow, in reverse order.
void TCustomDBGridEh::InstantReadEnterRow(Integer Index)
{
  // Grouping maps Index to a view row below, while the stack must keep the grid's own row number
  // for InstantReadDataRow.
  const Integer DataRow = Index;
  TGroupDataTreeNodeEh* Node = nullptr;
  // Grouped rows are nodes: a row reads its record, a group its first one.
  if (IsGroupingWorks()) {
    Node = GroupDataNodeOfRow(Index);
    Index = std::max(GroupingViewRowOf(Index), 0);
  }
  if (UseViewScroll()) {
    // Entered before the push, so if this throws no entry is left behind for a row that was not
    // entered.
    IntMemTable()->InstantReadEnter(Index);
    FInstantReadStack.push_back({DataRow, true, -1, Node});
    return;
  }
  // Without view scroll the link's active record is moved instead. With record 2 active, entering
  // 5 and then 7 stacks 2 and 5; leaving twice restores 5, then 2.
  FOldActiveRecord = DataLink()->ActiveRecord();
  DataLink()->SetActiveRecord(Index);
  FInstantReadStack.push_back({DataRow, false, FOldActiveRecord, Node});
}

TGroupDataTreeNodeEh* TCustomDBGridEh::InstantReadCurDataNode() const
{
  return FInstantReadStack.empty() ? nullptr : FInstantReadStack.back().Node;
}

void TCustomDBGridEh::InstantReadLeaveRow()
{
  if (FInstantReadStack.empty())
    return;
  // Copied out and popped before the row is left, so the entry is gone even if leaving throws.
  const auto [Row, ViewRow, OldActive, Node] = FInstantReadStack.back();
  FInstantReadStack.pop_back();
  if (ViewRow) {
    if (IntMemTable())
      IntMemTable()->InstantReadLeave();
  } else if (OldActive != NoRowToRestore && DataLink()->Active()) {
    DataLink()->SetActiveRecord(OldActive);
  }
  // Cleared on each leave, also while outer reads remain; what those restore is held in the stack,
  // not in this field.
  FOldActiveRecord = -1;
}

bool TCustomDBGridEh::IsInstantReadCurrentRow(Integer Index)
{
  // An empty dataset still shows one blank row, and CurrentDataRow can answer 0 for it; this test
  // keeps that row from passing as current.
  if (!DataLink()->Active() || DataLink()->DataSet()->IsEmpty())
    return false;
  return Index == CurrentDataRow();
}

// ---------------------------------------------------------------------------
// Rows in view-scroll mode.

void TCustomDBGridEh::UpdateViewRowLayout()
{
  if (!DataLink())
    return;
  if (IsGroupingWorks()) {
    GroupingViewRowLayout();
    return;
  }
  // The former value is restored rather than false, so a nested layout does not end the running
  // state of the outer one.
  const bool WasRunning = FViewLayoutRunning;
  FViewLayoutRunning = true;
  ScopeExit Done([&] { FViewLayoutRunning = WasRunning; });
  SetUpViewFixedRows();
  const Integer Top = TopDataOffset();
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer RowHeight = FStdDefaultRowHeight + Line;
  const Integer Rows = DataLink()->Active() && IntMemTable() ? IntMemTable()->InstantReadRowCount() : 0;
  // An empty table keeps one blank data row: with two rows above the data and no records, the
  // count is 3.
  const Integer NewCount = std::max(Rows, 1) + Top;
  // The current cell is moved up before the rows shrink, so it does not point past the new last
  // row.
  if (Row() >= NewCount)
    MoveCurrentCell(Col(), NewCount - 1, false, false);
  // Every data row takes the standard height: rows are made anew at it,
  // unless they are all there at it already (a sort or a changed value).
  const Integer Footers = FullFooterRowCount();
  // Only the first and last data rows are measured. Rows between them may differ after
  // auto-fitting, so FViewRowsFitted forces a rebuild once that option is off; while it is on, the
  // rows are fitted again below.
  const bool Same = RowCount() == NewCount && GetDefaultRowHeight() == RowHeight && ContraRowCount() == Footers &&
                    RowHeights(Top) == RowHeight && RowHeights(NewCount - 1) == RowHeight &&
                    (!FViewRowsFitted || FOptionsEh.Contains(dghAutoFitRowHeight));
  if (!Same) {
    // The order matters: footers go first, the data shrinks to one row, the default height
    // changes, and then the rows grow back at that height. The one surviving row keeps its own
    // height and is set separately.
    SetContraRowCount(0);
    SetRowCount(Top + 1);
    SetDefaultRowHeight(RowHeight);
    if (RowHeights(Top) != RowHeight)
      SetRowHeights(Top, RowHeight);
    SetRowCount(NewCount);
    SetContraRowCount(Footers);
  }
  if (FOptions.Contains(dgTitles) && RowHeights(0) != FTitleRowHeight + Line)
    SetRowHeights(0, FTitleRowHeight + Line);
  UpdateFooterRowHeights();
  PlaceFooterRowHeights();
  if (HandleAllocated() && DataLink()->Active() && IntMemTable() && !IsLoading()) {
    Integer Target = IntMemTable()->GetInstantReadCurRow() + Top;
    if (Target < Top || Target >= RowCount())
      Target = FixedRowCount();
    if (Target != Row()) {
      Integer TargetCol = Col();
      // Frozen columns are counted within the fixed ones. With 3 fixed columns of which 2 are
      // frozen, column 1 is the leftmost the current cell may take.
      if (TargetCol < FixedColCount() - FrozenColCount())
        TargetCol = FixedColCount() - FrozenColCount();
      InvalidateRow(Row());
      MoveCurrentCell(TargetCol, Target, !FLockAutoShowCurCell, false);
      InvalidateRow(Row());
    }
    FSelRow = Row();
    // Comes after the row count and heights are set, because it measures where the last row ends.
    FetchRecordsForView();
  }
  // Cleared first; UpdateAllGridDataRowHeights sets it again only if it really fitted the rows.
  FViewRowsFitted = false;
  if (FOptionsEh.Contains(dghAutoFitRowHeight))
    UpdateAllGridDataRowHeights();
  PlaceRowDetailPanel();
  UpdateScrollBars();
  Invalidate();
}

// Gives the height without the grid line, which UpdateDataRowHeight adds. Grouped rows take it
// from their node; a record row is measured by entering it, and the scope guard leaves it again
// even if measuring throws.
Integer TCustomDBGridEh::GetDataRowHeight(Integer DataRow)
{
  IMemTableEh* Table = IntMemTable();
  if (!DataLink()->Active() || !Table || !UseViewScroll() ||
      (!FOptionsEh.Contains(dghAutoFitRowHeight) && !IsGroupingWorks()))
    return FStdDefaultRowHeight;
  if (IsGroupingWorks()) {
    TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(DataRow);
    return Node ? Node->RowHeight() : FStdDefaultRowHeight;
  }
  if (DataRow < 0 || DataRow >= Table->InstantReadRowCount())
    return FStdDefaultRowHeight;
  InstantReadEnterRow(DataRow);
  ScopeExit Leave([&] { InstantReadLeaveRow(); });
  return CalcRecordRowHeight();
}

void TCustomDBGridEh::UpdateDataRowHeight(Integer DataRow)
{
  const Integer Row = DataRow + TopDataOffset();
  if (DataRow < 0 || Row >= RowCount())
    return;
  // The row holding the detail panel also needs the panel's extra height, or refitting would
  // shrink the row to its record alone.
  Integer Height = GetDataRowHeight(DataRow) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
  if (Row == FRowDetailRow)
    Height += RowDetailPanelExtraHeight();
  if (RowHeights(Row) != Height)
    SetRowHeights(Row, Height);
}

void TCustomDBGridEh::UpdateAllDataRowHeights()
{
  if (IsLoading() || !HandleAllocated())
    return;
  if (IsGroupingWorks())
    FDataGrouping->GroupDataTree()->UpdateAllDataRowHeights();
  // Without fitting every record row has the standard height the row
  // layout gives it.
  if (FOptionsEh.Contains(dghAutoFitRowHeight))
    UpdateAllGridDataRowHeights();
  UpdateGroupFooterRowHeights();
  UpdateFooterRowHeights();
}

void TCustomDBGridEh::UpdateAllGridDataRowHeights()
{
  IMemTableEh* Table = IntMemTable();
  if (!DataLink()->Active() || !Table || IsGroupingWorks())
    return;
  // The table and the grid can disagree on the number of rows until the layout has run, so only
  // rows present in both are fitted.
  const Integer Rows = std::min(Table->InstantReadRowCount(), RowCount() - TopDataOffset());
  for (Integer R = 0; R < Rows; ++R)
    UpdateDataRowHeight(R);
  FViewRowsFitted = true;
}

// One buffered record; the title rows fixed, the sub-title rows frozen.
void TCustomDBGridEh::SetUpViewFixedRows()
{
  DataLink()->SetBufferCount(1);
  const Integer Top = TopDataOffset();
  // Frozen rows are part of the fixed ones, so they are cut before the fixed count may drop. The
  // row count is raised for the like reason: at least one row must remain below the fixed rows.
  if (FrozenRowCount() > Top)
    SetFrozenRowCount(Top);
  if (RowCount() <= Top)
    SetRowCount(Top + 1);
  SetFixedRowCount(Top);
  SetFrozenRowCount(SubTitleRowCount());
}

// Follows a move of the table's cursor. The distance is ignored: the target comes from the table's
// current row, so several moves reported as one still end on the right row.
void TCustomDBGridEh::ViewDataSetScrolled(Integer Distance)
{
  (void)Distance;
  if (!DataLink()->Active() || !IntMemTable())
    return;
  if (IsGroupingWorks()) {
    UpdateRowPosFromDatasetPos();
    InvalidateFooter();
    return;
  }
  InvalidateRow(Row());
  if (HandleAllocated() && !IsLoading()) {
    const Integer Top = TopDataOffset();
    Integer Target = IntMemTable()->GetInstantReadCurRow() + Top;
    if (Target < Top || Target >= RowCount())
      Target = FixedRowCount();
    Integer TargetCol = Col();
    if (TargetCol < FixedColCount() - FrozenColCount())
      TargetCol = FixedColCount() - FrozenColCount();
    if (Target != Row() || TargetCol != Col()) {
      if (!FOptions.Contains(dgAlwaysShowEditor))
        HideEditor();
      // the cursor moved (a key, code): its row comes into sight
      MoveCurrentCell(TargetCol, Target, !FLockAutoShowCurCell, !FLockAutoShowCurCell);
      InvalidateEditor();
      InvalidateRow(Row());
    } else if (!FFetchingRecords && !FLockAutoShowCurCell) {
      MoveCurrentCell(TargetCol, Target, true, true);
    }
    // FSelRow may date from before rows were removed, so it is repainted only if it still names a
    // data row.
    if (OldSelRowValid())
      InvalidateRow(FSelRow);
    FSelRow = Row();
  }
  InvalidateFooter();
  UpdateScrollBars();
}

bool TCustomDBGridEh::OldSelRowValid()
{
  return FSelRow >= TopDataOffset() && FSelRow < RowCount();
}

void TCustomDBGridEh::FetchRecordsForView()
{
  if (!IntMemTable() || !HandleAllocated() || FFetchingRecords || !DataLink()->Active())
    return;
  // Fetched rows can lead back here through MTViewEvent and UpdateViewRowLayout; the flag stops
  // that from starting another fetch inside this one.
  FFetchingRecords = true;
  ScopeExit Done([&] { FFetchingRecords = false; });
  const Integer Height = std::max(FStdDefaultRowHeight, 1);
  // Where the rows end against the bottom of the visible data area.
  const TRect Last = CellRect(0, RowCount() - 1, true);
  const Integer Bottom = VertAxis()->ContraStart();
  if (Last.Bottom > 0 && Last.Bottom < Bottom) {
    // Asks for enough rows to fill the gap and one more: a gap of 50 with rows 20 high gives 50 /
    // 20 + 1 = 3.
    IntMemTable()->FetchRecords((Bottom - Last.Bottom) / Height + 1);
  } else if (Last.Bottom == Bottom) {
    // Rows ending exactly at the bottom leave no gap, yet one more is fetched so there is
    // something to scroll to.
    IntMemTable()->FetchRecords(1);
  }
}

void TCustomDBGridEh::CenterCurRowInView()
{
  if (!UseViewScroll())
    return;
  const Integer Visible = VisibleDataRowCount();
  // With current row 30 and 10 visible rows the top becomes 25. Near the start, row 3 would give
  // -2 and is held at the first row below the fixed ones.
  SetTopRow(std::max(Row() - Visible / 2, FixedRowCount()));
}

void TCustomDBGridEh::MTViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum)
{
  if (IsDestroying() || !UseViewScroll())
    return;
  // The columns hear of the event before the grid acts on it, and also when grouping then handles
  // the rest.
  for (Integer I = 0; I < Columns()->Count(); ++I)
    Columns()->Columns(I)->LookupViewEvent(RowNum, Event, OldRowNum);
  if (Event == mtViewDataChangedEh)
    HideRowDetailPanelOnDataReset();
  if (FDataGrouping->IsGroupingWorks() && !IsLoading()) {
    GroupingMTViewEvent(RowNum, Event, OldRowNum);
    // Asked again after the grouping has handled the event: if the grid is not showing groups
    // then, the plain row handling below still has to run.
    if (IsGroupingWorks())
      return;
  }
  switch (Event) {
  case mtRowChangedEh:
    // A changed record may need another height.
    if (RowNum >= 0 && FOptionsEh.Contains(dghAutoFitRowHeight))
      UpdateDataRowHeight(RowNum);
    if (RowNum >= 0 && HandleAllocated())
      InvalidateRow(RowNum + TopDataOffset());
    break;
  default:
    // Rows came, went or moved: the rows are laid out again.
    UpdateViewRowLayout();
    break;
  }
}

// ---------------------------------------------------------------------------
// Tree cells.

static bool GridShowsTree(IMemTableEh* Table)
{
  return Table && Table->GetViewAsTreeList();
}

// Depends on the record being read, so the row must be entered first. A node at level 3 takes 3 *
// 18 = 54.
Integer TCustomDBGridEh::GetCellTreeElmentsAreaWidth()
{
  // Grouped records stand behind a box per level.
  if (IsGroupingWorks())
    return FExtraFirstColumnWidth;
  if (!UseViewScroll() || !GridShowsTree(IntMemTable()))
    return 0;
  return TreeSlotWidth * std::max(IntMemTable()->GetTreeNodeLevel(), 0);
}

void TCustomDBGridEh::DrawCellTreeElements(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  (void)ACol;
  (void)State;
  if (IsGroupingWorks()) {
    if (TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(ARow - TopDataOffset()))
      DrawGroupLevelsIndent(ARow, TRect(ARect.Left, ARect.Top, ARect.Left + FExtraFirstColumnWidth, ARect.Bottom), Node);
    return;
  }
  if (!UseViewScroll() || !GridShowsTree(IntMemTable()))
    return;
  TCanvas* C = Canvas();
  const TColor OldBrush = C->Brush()->Color();
  const TColor OldPen = C->Pen()->Color();
  ScopeExit Restore([&] {
    C->Brush()->SetColor(OldBrush);
    C->Pen()->SetColor(OldPen);
  });
  DrawCellTreeLines(ARect, Color());
}

// The slots of the node being read: continuation lines of its ancestors,
// then its own sign or branch.
void TCustomDBGridEh::DrawCellTreeLines(TRect ARect, TColor Background)
{
  IMemTableEh* Table = IntMemTable();
  const Integer Level = Table->GetTreeNodeLevel();
  if (Level < 1)
    return;
  const bool Lines = FTreeViewParams->ShowTreeLines();
  const TTreeViewGlyphStyleEh Style = FTreeViewParams->GetActualGlyphStyle();
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Background);
  C->Pen()->SetColor(clBtnShadow);
  // With an odd row height, scrolling by one row shifts the dot pattern by one pixel; the phase
  // evens this out so that dotted lines join up.
  const Integer DotPhase = (FStdDefaultRowHeight % 2 == 1 && TopRow() % 2 == 1) ? 1 : 0;
  // A cell narrower than its slots would be painted over its edge: level 3 needs 54, so a cell 40
  // wide is clipped.
  const bool Clip = ARect.Width() < Level * TreeSlotWidth;
  HRGN Saved = Clip ? IntersectClipRectEh(C, ARect) : nullptr;
  ScopeExit Unclip([&] {
    if (Clip)
      RestoreClipRegionEh(C, Saved);
  });
  for (Integer K = 1; K <= Level; ++K) {
    const TRect Slot(ARect.Left + (K - 1) * TreeSlotWidth, ARect.Top, ARect.Left + K * TreeSlotWidth, ARect.Bottom);
    C->FillRect(Slot);
    if (K < Level) {
      // An ancestor's line runs on through this row only if that ancestor has a later visible
      // sibling further down.
      if (Lines && Table->TreeNodeHasNextVisibleSibling(K))
        DrawTreeNodeGlyphEh(C, Slot, 13, DotPhase, 1, 1, false, false, Style);
      continue;
    }
    const bool Prior = Table->TreeNodeHasPriorVisibleSibling(K);
    const bool Next = Table->TreeNodeHasNextVisibleSibling(K);
    // Below the top level there is a parent above to join; at the top level only an earlier
    // sibling gives a line upwards.
    const bool Up = Level > 1 || Prior;
    if (Table->GetActiveRecTreeNodeHasVisibleChildren()) {
      // 0 both lines, 1 up only, 2 down only, 3 the branch alone, 4 no line.
      Integer Kind = !Lines ? 4 : Up && Next ? 0 : Up ? 1 : Next ? 2 : 3;
      // The collapsed signs follow the expanded ones in the same order, five further on: with
      // lines, up and no next, 1 becomes 6.
      if (!Table->GetActiveRecTreeNodeExpanded())
        Kind += 5;
      DrawTreeNodeGlyphEh(C, Slot, Kind, DotPhase, 1, 1, false, false, Style);
    } else if (Lines) {
      // 10 through, 11 up and the branch, 12 the branch and down, 14 the branch.
      const Integer Kind = Up && Next ? 10 : Up ? 11 : Next ? 12 : 14;
      DrawTreeNodeGlyphEh(C, Slot, Kind, DotPhase, 1, 1, false, false, Style);
    }
  }
}

// Answers whether the point lies in the tree area of the first visible column. With TestOnly
// nothing changes; otherwise a hit on the node's own slot toggles it.
bool TCustomDBGridEh::CellTreeElementMouseDown(Integer X, Integer Y, bool TestOnly)
{
  IMemTableEh* Table = IntMemTable();
  if (!UseViewScroll() || !GridShowsTree(Table))
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  TColumnEh* First = FirstVisibleColumn();
  if (!First || GridColumn(Cell.X) != First || Cell.Y < TopDataOffset() || Cell.Y >= RowCount())
    return false;
  const Integer ViewRow = Cell.Y - TopDataOffset();
  if (ViewRow >= Table->InstantReadRowCount())
    return false;
  Integer AreaWidth = 0;
  Integer Level = 0;
  bool Expanded = false;
  // The values are copied out while the clicked row is entered, since afterwards the table answers
  // for its current record again.
  WithRowRecord(ViewRow, [&] {
    AreaWidth = GetCellTreeElmentsAreaWidth();
    Level = Table->GetTreeNodeLevel();
    Expanded = Table->GetActiveRecTreeNodeExpanded();
  });
  const TRect R = CellRect(Cell.X, Cell.Y, false);
  const bool Hit = X >= R.Left && X < R.Left + AreaWidth;
  if (TestOnly || !Hit)
    return Hit;
  // Only the node's own slot toggles it.
  if (X < R.Left + (Level - 1) * TreeSlotWidth)
    return true;
  TDataSet* DS = DataLink()->DataSet();
  if (EditorMode())
    UpdateText();
  // Pending edits are written and browse mode is reached before the toggle, because the cursor may
  // move to another record below.
  DataLink()->UpdateRecord();
  DS->CheckBrowseMode();
  TMemoryRecordEh* Current = Table->GetRec();
  const Integer OldTop = TopRow();
  DS->DisableControls();
  {
    ScopeExit Enable([&] { DS->EnableControls(); });
    const Integer NewRow = Table->SetTreeNodeExpandedAtRow(ViewRow, !Expanded);
    // The guards end in reverse order, so this lock is off again before EnableControls runs; that
    // is why it is set anew for the layout below.
    FLockAutoShowCurCell = true;
    ScopeExit Unlock([&] { FLockAutoShowCurCell = false; });
    // When the toggle names no row, or the one the cursor is already on, the cursor returns to the
    // record held before; otherwise it goes to the row named.
    if (NewRow < 1 || NewRow == DS->RecNo())
      Table->GotoRec(Current);
    else
      DS->SetRecNo(NewRow);
  }
  FLockAutoShowCurCell = true;
  {
    ScopeExit Unlock([&] { FLockAutoShowCurCell = false; });
    UpdateViewRowLayout();
    // Puts the former top row back so the tree does not jump. Collapsing may leave fewer rows: an
    // old top of 40 with 30 rows left becomes 29.
    SetTopRow(std::min(std::max(OldTop, FixedRowCount()), std::max(RowCount() - 1, FixedRowCount())));
  }
  Invalidate();
  UpdateScrollBars();
  return true;
}

// ---------------------------------------------------------------------------
// Sorting the markers ask for.

void TCustomDBGridEh::ApplySortingByFeatures()
{
  // An inactive link gives a null dataset, for which the lookup finds no features, so nothing is
  // sorted.
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (TDatasetFeaturesEh* Features = FindDataSetFeaturesEh(DS))
    Features->ApplySorting(this, DS, false);
}

bool TCustomDBGridEh::CanSortData()
{
  // A handler on the grid or its center is enough on its own, even with no active dataset or no
  // features for its class.
  if (OnSortMarkingChanged || (FCenter && FCenter->OnApplySorting))
    return true;
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  return FindDataSetFeaturesEh(DS) != nullptr;
}

// The record being read, also a memory table's row read in place, is in
// the selected rows.
bool TCustomDBGridEh::RowRecordSelected()
{
  if (!FBookmarks || FBookmarks->Count() == 0 || !DataLink()->Active())
    return false;
  // In view scroll the row being read need not be the cursor's, so its own bookmark is looked up;
  // asking for the current row would give one answer for all painted rows.
  if (UseViewScroll() && IntMemTable())
    return FBookmarks->IndexOf(IntMemTable()->GetBookmarkOrInstant()) >= 0;
  return FBookmarks->CurrentRowSelected();
}
