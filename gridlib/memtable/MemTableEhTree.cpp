// MemTableEhTree.cpp: the memory table shown as a tree: the node of the
// current record, expanding and collapsing (one node, a row, or the whole
// tree), the tree locate, and moving records in the storage and between
// the levels of the tree.
#include "gridlib/memtable/MemTableEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The root of the tree is a node without a record.
bool IsRecordNode(const TMemRecViewEh* Node) { return Node && Node->Rec(); }

// Whether the node is one of the rows: visible, under visible expanded
// ancestors.
bool NodeShown(TMemRecViewEh* Node)
{
  // Only the node's own visibility counts here: a collapsed node is still a row, it merely hides
  // what lies below it.
  if (!IsRecordNode(Node) || !Node->NodeVisible())
    return false;
  // The walk ends at the root, which has no record, so the root's own flags are not asked.
  for (TMemRecViewEh* P = Node->NodeParent(); IsRecordNode(P); P = P->NodeParent())
    if (!P->NodeVisible() || !P->NodeExpanded())
      return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The node of the current record.

TMemRecViewEh* TCustomMemTableEh::TreeNode() const
{
  CheckActive();
  TMemRecViewEh* N = RecView();
  // Null stands for a flat view as well as for a buffer without a node, such as a record being
  // inserted; the getters and setters below rely on that single test.
  return FRecordsView->ViewAsTreeList() && IsRecordNode(N) ? N : nullptr;
}

Integer TCustomMemTableEh::TreeNodeLevel() const
{
  TMemRecViewEh* N = TreeNode();
  return N ? N->NodeLevel() : -1;
}

// Counts only the visible children. A leaf gives 0, while -1 says there is no node at all.
Integer TCustomMemTableEh::TreeNodeChildCount() const
{
  TMemRecViewEh* N = TreeNode();
  return N ? N->VisibleNodesCount() : -1;
}

bool TCustomMemTableEh::TreeNodeHasChildren() const
{
  TMemRecViewEh* N = TreeNode();
  return N && N->NodeHasChildren();
}

bool TCustomMemTableEh::TreeNodeExpanded() const
{
  TMemRecViewEh* N = TreeNode();
  return N && N->NodeExpanded();
}

// The expanding events run from the tree list's handlers, once.
void TCustomMemTableEh::SetTreeNodeExpanded(bool Value)
{
  TMemRecViewEh* N = TreeNode();
  if (!N) {
    // PostBufferToStorage hands this value to SetNewNodeState once the record is stored and has
    // its node.
    if (TMTRecBuf* B = RecBuf(ActiveBuffer()))
      B->NewTreeNodeExpanded = Value;
    return;
  }
  N->SetNodeExpanded(Value);
  TreeRowsChanged(N);
}

bool TCustomMemTableEh::TreeNodeHasVisibleChildren() const
{
  TMemRecViewEh* N = TreeNode();
  return N && N->NodeHasVisibleChildren();
}

// A record being inserted has no node yet: the buffer keeps the value for
// when it gets one.
void TCustomMemTableEh::SetTreeNodeHasVisibleChildren(bool Value)
{
  if (TMemRecViewEh* N = TreeNode()) {
    N->SetNodeHasVisibleChildren(Value);
    Resync({});
    return;
  }
  if (TMTRecBuf* B = RecBuf(ActiveBuffer()))
    B->NewTreeNodeHasChildren = Value;
}

bool TCustomMemTableEh::GetActiveRecTreeNodeExpanded() { return TreeNodeExpanded(); }
bool TCustomMemTableEh::GetActiveRecTreeNodeHasVisibleChildren() { return TreeNodeHasVisibleChildren(); }
Integer TCustomMemTableEh::GetTreeNodeLevel() { return TreeNodeLevel(); }

Integer TCustomMemTableEh::GetPrevVisibleTreeNodeLevel()
{
  CheckActive();
  if (!FRecordsView->ViewAsTreeList() || RecNo() <= 1)
    return -1;
  // RecNo counts from 1 and view rows from 0, so the current row is RecNo - 1 and the one before
  // it RecNo - 2: at RecNo 3 this reads row 1.
  TMemRecViewEh* N = ViewEntryAtRow(RecNo() - 2);
  return N ? N->NodeLevel() : -1;
}

Integer TCustomMemTableEh::GetNextVisibleTreeNodeLevel()
{
  CheckActive();
  if (!FRecordsView->ViewAsTreeList() || RecNo() >= RecordCount())
    return -1;
  // RecNo taken as a 0-based row is already the row after the current one: at RecNo 3 it reads row
  // 3, the fourth.
  TMemRecViewEh* N = ViewEntryAtRow(RecNo());
  return N ? N->NodeLevel() : -1;
}

TMemRecViewEh* TCustomMemTableEh::TreeNodeAncestorAtLevel(Integer Level) const
{
  TMemRecViewEh* N = TreeNode();
  if (Level <= 0 || !N || N->NodeLevel() < Level)
    return nullptr;
  // A node already at Level is its own answer. From level 4 with Level 2 the loop climbs two
  // parents; a node shallower than Level was refused above.
  while (IsRecordNode(N) && N->NodeLevel() > Level)
    N = N->NodeParent();
  return IsRecordNode(N) ? N : nullptr;
}

// The sibling looked for is that of the ancestor at Level, not of the current node: for a node at
// level 3, Level 1 asks about its top-level ancestor.
bool TCustomMemTableEh::TreeNodeHasNextVisibleSibling(Integer Level)
{
  TMemRecViewEh* N = TreeNodeAncestorAtLevel(Level);
  return N && FRecordsView->MemoryTreeList()->GetNextVisibleSibling(N) != nullptr;
}

bool TCustomMemTableEh::TreeNodeHasPriorVisibleSibling(Integer Level)
{
  TMemRecViewEh* N = TreeNodeAncestorAtLevel(Level);
  return N && FRecordsView->MemoryTreeList()->GetPriorVisibleSibling(N) != nullptr;
}

// ---------------------------------------------------------------------------
// Expanding and collapsing.

// The rows changed under the cursor: it stays on its record, or goes to the
// nearest ancestor still shown when its record got hidden.
void TCustomMemTableEh::TreeRowsChanged(TMemRecViewEh* Current)
{
  if (!FActive)
    return;
  // The visible list is rebuilt first, because the row lookups and counts below depend on it.
  FRecordsView->MemoryTreeList()->BuildVisibleItems();
  // While a record is edited or inserted only the list is renewed; moving the cursor or resyncing
  // would disturb the buffer being filled.
  if (State() != dsBrowse)
    return;
  TMemRecViewEh* N = Current;
  while (IsRecordNode(N) && !NodeShown(N))
    N = N->NodeParent();
  // With no node given, or no ancestor shown, the old position stays and is only brought into
  // range below.
  if (IsRecordNode(N))
    FRecordPos = FRecordsView->IndexOfRec(N->Rec());
  // An empty view gives -1 here. The next step turns -1 into row 0 when there are rows, so a
  // cursor that had no row lands on the first one.
  FRecordPos = std::min(FRecordPos, FRecordsView->ViewItemsCount() - 1);
  if (FRecordPos < 0 && FRecordsView->ViewItemsCount() > 0)
    FRecordPos = 0;
  FInstantReadCurRowNum = std::max(FRecordPos, 0);
  Resync({});
}

bool TCustomMemTableEh::TreeListExpandedChanging(TMemRecViewEh* Node)
{
  // Only opening a closed node needs permission; collapsing, or expanding what is already open,
  // passes without an event.
  if (!IsRecordNode(Node) || Node->NodeExpanded())
    return true;
  bool Allowed = true;
  if (OnRecordsViewTreeNodeExpanding && !RaiseEvent(this, OnRecordsViewTreeNodeExpanding, this, Node, Allowed))
    return false;
  // A refusal by the view's event is final: the table's own event is then not raised.
  if (!Allowed || !Active() || !OnTreeNodeExpanding)
    return Allowed;
  TMTRecBuf* Cur = nullptr;
  GetActiveRecBuf(Cur, true);
  // The fields already show this node's record, so the event can run without an instant read.
  if (Cur && Cur->RecView == Node && !FInstantReadMode) {
    RaiseEvent(this, OnTreeNodeExpanding, this, RecNo(), Allowed);
    return Allowed;
  }
  // Another node: the fields show its record while the event runs, and the
  // event gets that record's row.
  const Integer Row = FRecordsView->IndexOfRec(Node->Rec());
  InstantReadEnter(Node, Row);
  // The instant read is left even when the handler throws, so the fields return to the cursor's
  // record.
  ScopeExit Leave([&] { InstantReadLeave(); });
  RaiseEvent(this, OnTreeNodeExpanding, this, Row + 1, Allowed);
  return Allowed;
}

void TCustomMemTableEh::TreeListExpandedChanged(TMemRecViewEh* Node)
{
  if (!Active() || !IsRecordNode(Node))
    return;
  TMemoryTreeListEh* Tree = FRecordsView->MemoryTreeList();
  // With controls disabled the list is only marked stale, so expanding many nodes, as
  // SetAllExpanded does, does not rebuild it for each one.
  if (ControlsDisabled()) {
    Tree->VisibleItemsBecomeObsolete();
  } else {
    TMTRecBuf* Cur = nullptr;
    GetActiveRecBuf(Cur, true);
    // The cursor's node is passed, not the node that changed: collapsing another branch must leave
    // the cursor on its record.
    TreeRowsChanged(Cur ? Cur->RecView : nullptr);
    if (State() == dsBrowse)
      DoAfterScroll();
  }
  MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  if (Node->NodeExpanded() && OnRecordsViewTreeNodeExpanded)
    RaiseEvent(this, OnRecordsViewTreeNodeExpanded, this, Node);
}

// Returns the 1-based row of the nearest shown ancestor when the change hides the cursor's record,
// otherwise -1. If that ancestor is in view row 2, the result is 3.
Integer TCustomMemTableEh::SetTreeNodeExpandedAtRow(Integer RowNum, bool Expanded)
{
  const THoldingCall Holding(this);
  CheckActive();
  TMTRecBuf* Cur = nullptr;
  GetActiveRecBuf(Cur, true);
  // Remembered before the change, since the handlers run by SetNodeExpanded may already move the
  // cursor to an ancestor; the result must be worked out from the record it was on.
  TMemRecViewEh* Current = Cur ? Cur->RecView : nullptr;
  TMemRecViewEh* Node = nullptr;
  // The instant read serves only to find the node of RowNum. It ends before the node is changed,
  // so the row updates below run with the cursor's own record active.
  InstantReadEnter(RowNum);
  {
    ScopeExit Leave([&] { InstantReadLeave(); });
    TMTRecBuf* B = nullptr;
    if (GetActiveRecBuf(B) && B->MemRec)
      Node = B->RecView;
  }
  if (!FRecordsView->ViewAsTreeList() || !IsRecordNode(Node))
    return -1;
  Node->SetNodeExpanded(Expanded);
  FRecordsView->MemoryTreeList()->BuildVisibleItems();
  Integer Result = -1;
  if (IsRecordNode(Current) && !NodeShown(Current)) {
    TMemRecViewEh* N = Current;
    // The climb stops at level 1, and that node may itself be hidden, hence the second check
    // before its row is taken.
    while (IsRecordNode(N) && !NodeShown(N) && N->NodeLevel() > 1)
      N = N->NodeParent();
    if (NodeShown(N))
      Result = FRecordsView->IndexOfRec(N->Rec()) + 1;
  }
  TreeRowsChanged(Current);
  if (State() == dsBrowse)
    DoAfterScroll();
  return Result;
}

void TMemTableTreeListEh::SetAllExpanded(bool Expanded)
{
  TCustomMemTableEh* T = FMemTable;
  TMemoryTreeListEh* Tree = T->RecordsView()->MemoryTreeList();
  TMTRecBuf* Cur = nullptr;
  if (T->Active())
    T->GetActiveRecBuf(Cur, true);
  TMemRecViewEh* Current = Cur ? Cur->RecView : nullptr;
  T->DisableControls();
  // On leaving, the rows are rebuilt before the controls are enabled, so the controls do not meet
  // the stale list. This holds for an exception too. On a closed table TreeRowsChanged returns at
  // once.
  ScopeExit Enable([&] {
    T->TreeRowsChanged(Current);
    T->EnableControls();
  });
  // Each node is changed before its children are visited, and the count is read anew on each pass,
  // so children that an expanding handler adds under the node are walked too.
  const std::function<void(TMemRecViewEh*)> Walk = [&](TMemRecViewEh* Parent) {
    for (Integer I = 0; I < Parent->NodesCount(); ++I) {
      TMemRecViewEh* N = Parent->GetNodeItem(I);
      N->SetNodeExpanded(Expanded);
      Walk(N);
    }
  };
  Walk(Tree->MemRoot());
}

void TMemTableTreeListEh::FullExpand() { SetAllExpanded(true); }

void TMemTableTreeListEh::FullCollapse()
{
  SetAllExpanded(false);
  // Collapsing can move the cursor to an ancestor, and the scroll notice in
  // TreeListExpandedChanged is skipped while controls are disabled, so it is given here.
  if (FMemTable->Active() && FMemTable->State() == dsBrowse)
    FMemTable->DoAfterScroll();
}

// Searches every node below shown ones, collapsed or not, and opens the path
// to the one found.
bool TMemTableTreeListEh::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
  TCustomMemTableEh* T = FMemTable;
  if (!T->RecordsView()->ViewAsTreeList())
    return T->Locate(KeyFields, KeyValues, Options);
  T->CheckBrowseMode();
  if (T->IsEmpty())
    return false;
  TRecordsViewEh* View = T->RecordsView();
  TMemoryTreeListEh* Tree = View->MemoryTreeList();
  // The options work only for a single key field, compared as text. With several fields, or no
  // options, the values are compared as variants and the options have no effect.
  const bool ByText = !Options.Empty() && !KeyFields.contains(QLatin1Char(';'));
  String KeyText = ByText ? VarToStr(KeyValues) : String();
  const Qt::CaseSensitivity Case = Options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (Integer I = 0; I < Tree->AccountableCount(); ++I) {
    TMemRecViewEh* Node = Tree->GetAccountableItem(I);
    const Variant Value = Node->Rec()->GetDataValues(KeyFields, dvvValueEh);
    bool Match;
    if (ByText) {
      String Text = VarToStr(Value);
      // A partial key compares just the beginning of the field: for the key "Ab", "Abbey" is cut
      // to "Ab" and matches. An empty key matches the first node.
      if (Options.Contains(loPartialKey))
        Text = Text.left(KeyText.size());
      Match = Case == Qt::CaseInsensitive ? CollateText(Text, KeyText, false) == 0 : Text == KeyText;
    } else {
      Match = TCustomMemTableEh::VariantsEqual(Value, KeyValues);
    }
    if (!Match)
      continue;
    T->DisableControls();
    {
      ScopeExit Enable([&] { T->EnableControls(); });
      // Only the ancestors are opened; the found node keeps its own state.
      for (TMemRecViewEh* P = Node->NodeParent(); IsRecordNode(P); P = P->NodeParent())
        P->SetNodeExpanded(true);
      Tree->BuildVisibleItems();
      T->ClearBuffers();
      T->Resync({});
    }
    // The answer is GotoRec's rather than plain true, since an expanding handler may have refused
    // to open an ancestor.
    return T->GotoRec(Node->Rec());
  }
  return false;
}

// ---------------------------------------------------------------------------
// Moving records.

// The parent reference of a record rewritten, as an edit of the record.
void TCustomMemTableEh::SetRecParentRef(TMemoryRecordEh* Rec, const Variant& Ref)
{
  const std::vector<Integer>& Fields = FRecordsView->TreeViewRefParentFields();
  // An unchanged reference is no edit, so reordering among the same siblings writes nothing to the
  // record.
  if (VariantsEqual(Rec->GetDataIndexValues(Fields, dvvValueEh), Ref))
    return;
  PostStoredEdit(Rec, [&] { Rec->SetDataIndexValues(Fields, dvvValueEh, Ref); });
  ApplyChangeLogNow();
}

// Node next to (After) or before Sibling, or (Sibling none) a child of
// Parent. A place that would make the node its own ancestor is refused.
bool TCustomMemTableEh::PlaceTreeNode(TMemRecViewEh* Node, TMemRecViewEh* Sibling, bool After, TMemRecViewEh* Parent,
                                      bool CheckOnly)
{
  TMemoryTreeListEh* Tree = FRecordsView->MemoryTreeList();
  // Sibling or Parent must be given, as the target is used without a null test.
  TMemRecViewEh* Target = Sibling ? Sibling : Parent;
  if (Target == Node || Target->InSubtreeOf(Node))
    return false;
  TMemRecViewEh* NewParent = Sibling ? Sibling->NodeParent() : Parent;
  Variant Ref;
  Integer Appointed = 0;
  if (Sibling) {
    // Taking over the sibling's own parent reference gives the node the same parent, and works for
    // top-level siblings as well.
    Ref = Sibling->Rec()->GetDataIndexValues(FRecordsView->TreeViewRefParentFields(), dvvValueEh);
    Appointed = Sibling->Rec()->Index() + (After ? 1 : 0);
    // Taking the record out of the list shifts those behind it down by one. Moving index 2 after a
    // sibling at 5 gives 6, then 5; moving index 7 there keeps 6.
    if (Node->Rec()->Index() < Appointed)
      --Appointed;
  } else {
    // A child refers to its parent by the parent's key values. Appointed stays 0 and is not used
    // for a move: the record keeps its place in the storage.
    Ref = Parent->Rec()->GetDataIndexValues(FRecordsView->TreeViewKeyFields(), dvvValueEh);
  }
  bool Allowed = true;
  // The handler is asked for a mere check too, and gets a null parent when the place is at the top
  // level.
  if (!RaiseEventAnswer(this, Allowed, OnRecordsViewCheckMoveNode, this, Node,
                        IsRecordNode(NewParent) ? NewParent : nullptr, Appointed) ||
      !Allowed)
    return false;
  if (Tree->CheckReferenceLoop(Node->Rec(), Ref))
    return false;
  if (CheckOnly)
    return true;
  TMemoryRecordEh* Rec = Node->Rec();
  // The reference is written first: if posting or applying it fails, the exception leaves before
  // the record is moved in the list.
  SetRecParentRef(Rec, Ref);
  if (Sibling && Rec->Index() != Appointed)
    MemTableData()->RecordsList()->Move(Rec->Index(), Appointed);
  return true;
}

// Rows are 0-based view rows; ToIndex may be the row count (after the last
// row). Rows out of range, or a closed table, refuse the move.
bool TCustomMemTableEh::MoveRecord(Integer FromIndex, Integer ToIndex, Integer TreeLevel, bool CheckOnly)
{
  if (!Active())
    return false;
  const Integer Count = FRecordsView->ViewItemsCount();
  if (FromIndex < 0 || FromIndex >= Count || ToIndex < 0 || ToIndex > Count)
    return false;
  // The place after the last row becomes the last row: with 5 rows, 5 turns into 4.
  ToIndex = std::min(ToIndex, Count - 1);
  CheckBrowseMode();
  TMemoryRecordEh* Current = Rec();
  if (!FRecordsView->ViewAsTreeList()) {
    if (CheckOnly || FromIndex == ToIndex)
      return true;
    TMemoryRecordEh* From = FRecordsView->GetViewRecord(FromIndex);
    TMemoryRecordEh* To = FRecordsView->GetViewRecord(ToIndex);
    // The storage moves by its own record indexes, which can differ from the view rows when the
    // view is filtered or sorted.
    MemTableData()->RecordsList()->Move(From->Index(), To->Index());
    FollowRecord(Current);
    return true;
  }
  TMemRecViewEh* N = ViewEntryAtRow(FromIndex);
  TMemRecViewEh* Above = nullptr;
  TMemRecViewEh* Below = nullptr;
  // Above and Below are the rows that will surround the node once it has left its old place.
  // Moving row 1 to 3, they are rows 3 and 4; moving row 3 to 1, they are rows 0 and 1.
  if (FromIndex < ToIndex) {
    Above = ViewEntryAtRow(ToIndex);
    Below = ToIndex + 1 < Count ? ViewEntryAtRow(ToIndex + 1) : nullptr;
  } else {
    Above = ToIndex > 0 ? ViewEntryAtRow(ToIndex - 1) : nullptr;
    Below = ViewEntryAtRow(ToIndex);
    if (Below == N)   // staying on its row: the neighbours are the rows around it
      Below = ToIndex + 1 < Count ? ViewEntryAtRow(ToIndex + 1) : nullptr;
  }
  if (!CheckOnly)
    BeginViewUpdate();
  bool Result = false;
  {
    ScopeExit End([&] {
      if (!CheckOnly) {
        EndViewUpdate(false);
        // Inside MoveRecords the outer view update is still open, yet the next record's row is
        // looked up right after this, so the list is rebuilt here for each move.
        FRecordsView->MemoryTreeList()->BuildVisibleItems();
        FollowRecord(Current);
      }
    });
    // The level asked for picks the place: beside a neighbour of that level, else under a
    // shallower row above, else after that row's ancestor of that level. Asking for level 3 below
    // a level 1 row makes a child at level 2. In the first row, with a Below of another level, no
    // case fits and the move is refused.
    if (Above && Above->NodeLevel() == TreeLevel) {
      Result = PlaceTreeNode(N, Above, true, nullptr, CheckOnly);
    } else if (Below && Below->NodeLevel() == TreeLevel) {
      Result = PlaceTreeNode(N, Below, false, nullptr, CheckOnly);
    } else if (Above && Above->NodeLevel() < TreeLevel) {
      Result = PlaceTreeNode(N, nullptr, false, Above, CheckOnly);
    } else if (Above && Above->NodeLevel() > TreeLevel) {
      TMemRecViewEh* A = Above;
      while (IsRecordNode(A) && A->NodeLevel() > TreeLevel)
        A = A->NodeParent();
      // No ancestor at the level asked for: nowhere to go.
      Result = IsRecordNode(A) && A->NodeLevel() == TreeLevel && PlaceTreeNode(N, A, true, nullptr, CheckOnly);
    }
  }
  return Result;
}

// The cursor back on its record after the storage or the tree changed.
void TCustomMemTableEh::FollowRecord(TMemoryRecordEh* Current)
{
  // Within an outer view update only the position is set and the view marked as changed; buffers
  // and resync are left until the update ends.
  if (FRecordsViewUpdating > 0) {
    FRecordsViewUpdated = true;
    if (Current) {
      const Integer Row = FRecordsView->IndexOfRec(Current);
      if (Row >= 0)
        FRecordPos = Row;
    }
    return;
  }
  FRecordsViewUpdated = false;
  ClearBuffers();
  if (Current) {
    const Integer Row = FRecordsView->IndexOfRec(Current);
    if (Row >= 0)
      FRecordPos = Row;
  }
  // A record no longer in the view leaves the old position, cut to the last row, or -1 when no
  // rows remain.
  FRecordPos = std::min(FRecordPos, FRecordsView->ViewItemsCount() - 1);
  if (State() == dsBrowse)
    Resync({});
}

bool TCustomMemTableEh::MoveRecords(std::vector<TBookmark>& BookmarkList, Integer ToRecNo, Integer TreeLevel,
                                    bool CheckOnly)
{
  if (!Active())
    return false;
  std::vector<TMemoryRecordEh*> Recs;
  // The bookmarks are all resolved before anything moves, so one that is gone refuses the whole
  // call with nothing changed.
  for (const TBookmark& B : BookmarkList) {
    TMemoryRecordEh* R = BookmarkToRec(B);
    if (!R)
      return false;   // a bookmark of a record that is gone
    Recs.push_back(R);
  }
  if (Recs.empty())
    return true;
  CheckBrowseMode();
  TMemoryRecordEh* Current = Rec();
  if (!CheckOnly)
    BeginViewUpdate();
  bool Result = true;
  {
    ScopeExit End([&] {
      if (CheckOnly)
        return;
      EndViewUpdate(false);
      FollowRecord(Current);
    });
    Integer Target = ToRecNo - 1;
    // Going from the last record to the first keeps their order. Rows 1, 2, 3 moved to ToRecNo 7
    // start with target 6: row 3 goes to 6, row 2 to 5 and row 1 to 4. When moving up, the target
    // stays and each record pushes the earlier ones down.
    for (size_t I = Recs.size(); I-- > 0;) {
      const Integer Row = FRecordsView->IndexOfRec(Recs[I]);
      if (Row < 0) {
        Result = false;   // hidden by a filter or a collapsed parent
        break;
      }
      if (I + 1 != Recs.size() && Row < Target)
        --Target;
      if (!MoveRecord(Row, Target, TreeLevel, CheckOnly)) {
        // Records moved before the refusal keep their new places, so the bookmarks are renewed in
        // this case too.
        Result = false;
        break;
      }
    }
    if (!CheckOnly) {
      // A bookmark carries the record's view row, which the moves have changed. After the sort the
      // list follows CompareBookmarks, no longer the order in which it was passed.
      for (size_t I = 0; I < Recs.size(); ++I)
        BookmarkList[I] = RecToBookmark(Recs[I]);
      std::sort(BookmarkList.begin(), BookmarkList.end(),
                [this](const TBookmark& A, const TBookmark& B) { return CompareBookmarks(A, B) < 0; });
    }
  }
  return Result;
}
