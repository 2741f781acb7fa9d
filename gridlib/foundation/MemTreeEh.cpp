// MemTreeEh.cpp: the generic in-memory tree.
#include "gridlib/foundation/MemTreeEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

// Implements an ordered tree in which every node keeps a list of its children and the tree object
// holds one root that is never shown or moved. Nodes are linked, moved and removed through the
// tree, which checks owner, loops and maximum level before it touches a list, and then reports the
// change through NodeLinkChanged. The node's own Add, Insert and Delete change only the lists and
// the bookkeeping of visible children. That bookkeeping is marked obsolete by changes and rebuilt
// by the next query. Deleting a node deletes its subtree, so deleting the root frees the whole
// tree.
static TBaseTreeNodeEh* NodeAt(const TObjectListEh& List, Integer Index)
{
  return static_cast<TBaseTreeNodeEh*>(List.Items(Index));
}

// The node's real position among its siblings: FIndex may be stale while a
// bulk loader links without reindexing.
static Integer PositionOf(TBaseTreeNodeEh* Node)
{
  TBaseTreeNodeEh* Parent = Node->Parent();
  if (!Parent)
    return -1;
  const Integer I = Node->Index();
  // The stored index is believed only if the parent really holds the node there. If a sibling was
  // inserted in front without reindexing, a node with index 2 now sits at 3; the test fails and
  // the scan below finds 3.
  if (I >= 0 && I < Parent->Count() && Parent->Items(I) == Node)
    return I;
  for (Integer J = 0; J < Parent->Count(); ++J)
    if (Parent->Items(J) == Node)
      return J;
  return -1;
}

// The depth of the deepest node below Node, counted from Node (0 for a leaf).
static Integer SubtreeHeight(TBaseTreeNodeEh* Node)
{
  Integer Height = 0;
  // Each level of children adds one: a node with a child and a grandchild gives 2. The level
  // checks add this to the new level to know how deep the subtree will reach.
  for (Integer I = 0; I < Node->Count(); ++I)
    Height = std::max(Height, SubtreeHeight(Node->Items(I)) + 1);
  return Height;
}

// ---------------------------------------------------------------------------
// Nodes.

TBaseTreeNodeEh::TBaseTreeNodeEh() = default;

// Deletes the children recursively but does not take the node out of its parent's list. A linked
// node must therefore be extracted first, as DeleteNode does, or the parent keeps a dangling
// pointer.
TBaseTreeNodeEh::~TBaseTreeNodeEh()
{
  // A caller that walks the tree across a handler hears of its nodes going.
  ObjectGone(this);
  for (Integer I = 0; I < FItems.Count(); ++I)
    delete NodeAt(FItems, I);
  FItems.Clear();
  FVisibleItems.Clear();
}

void TBaseTreeNodeEh::SetExpanded(bool Value)
{
  // ExpandedChanging can veto the change, and it is asked only when the value really differs.
  // ExpandedChanged therefore reports real changes only.
  if (Value == FExpanded || !ExpandedChanging())
    return;
  FExpanded = Value;
  ExpandedChanged();
}

void TBaseTreeNodeEh::SetVisible(bool Value)
{
  // A node without a parent, which includes the root, ignores the call.
  if (Value == FVisible || !FParent || !VisibleChanging())
    return;
  FVisible = Value;
  VisibleChanged();
}

TBaseTreeNodeEh* TBaseTreeNodeEh::GetItem(Integer Index) const
{
  return NodeAt(FItems, Index);
}

void TBaseTreeNodeEh::BuildVisibleItems()
{
  FVisibleItems.Clear();
  for (Integer I = 0; I < FItems.Count(); ++I) {
    TBaseTreeNodeEh* Child = NodeAt(FItems, I);
    // A hidden child is skipped and keeps whatever FVisibleIndex it had, so that field means
    // something only for visible children.
    if (!Child->FVisible)
      continue;
    Child->FVisibleIndex = FVisibleItems.Add(Child);
  }
  FVisibleCount = FVisibleItems.Count();
  // Has to be cleared before GetVisibleCount is called below: that method rebuilds while the flag
  // is set and would call back into this one without end.
  FVisibleItemsObsolete = false;
  FHasVisibleChildren = GetVisibleCount() > 0;
}

Integer TBaseTreeNodeEh::GetVisibleCount()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  // Equal counts mean that every child is visible. FVisibleItems may be empty or outdated in that
  // case, because Insert only raises the count, so the full list answers instead.
  if (GetCount() == FVisibleCount)
    return GetCount();
  return FVisibleItems.Count();
}

// Returns the node's full child list when nothing is hidden, and the filtered one otherwise.
// Callers receive a pointer to internal state: they should read it, not change it, and fetch it
// again after the tree changes.
TObjectListEh* TBaseTreeNodeEh::GetVisibleItems()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  if (GetCount() == FVisibleCount)
    return &FItems;
  return &FVisibleItems;
}

TBaseTreeNodeEh* TBaseTreeNodeEh::GetVisibleItem(Integer Index)
{
  return NodeAt(*GetVisibleItems(), Index);
}

bool TBaseTreeNodeEh::GetHasVisibleChildren()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return FHasVisibleChildren;
}

void TBaseTreeNodeEh::CheckOwner(TBaseTreeNodeEh* Node) const
{
  if (Node->FOwner != FOwner)
    throw Exception(QStringLiteral("TBaseTreeNodeEh.Add: Tree nodes can not has different Owners"));
}

// Appends to the list and returns the position. Parent, index and level of the new node are not
// set here; Link does that afterwards.
Integer TBaseTreeNodeEh::Add(TBaseTreeNodeEh* Node)
{
  CheckOwner(Node);
  // Must be worked out before the list grows. With three visible children 3 == 3 holds now, but
  // after the Add it would compare 4 with 3.
  const bool AllVisible = GetCount() == FVisibleCount && Node->FVisible;
  const Integer Result = FItems.Add(Node);
  if (AllVisible) {
    Node->FVisibleIndex = Result;
    ++FVisibleCount;
  }
  VisibleItemsBecomeObsolete();
  return Result;
}

void TBaseTreeNodeEh::Insert(Integer Index, TBaseTreeNodeEh* Node)
{
  CheckOwner(Node);
  const bool AllVisible = GetCount() == FVisibleCount && Node->FVisible;
  FItems.Insert(Index, Node);
  if (AllVisible)
    ++FVisibleCount;   // the visible list is not in use while every child shows
  else
    VisibleItemsBecomeObsolete();
}

// Only takes the entry out of the list; the node lives on, which ExtractNode relies on. Later
// siblings keep indexes that are one too high until ReindexChildren runs.
void TBaseTreeNodeEh::Delete(Integer Index)
{
  FItems.Delete(Index);
  VisibleItemsBecomeObsolete();
}

void TBaseTreeNodeEh::Exchange(Integer Index1, Integer Index2)
{
  if (Index1 == Index2)
    return;
  FItems.Exchange(Index1, Index2);
  // Both nodes get their new positions at once, so a sort made of exchanges needs no reindexing
  // afterwards.
  NodeAt(FItems, Index1)->FIndex = Index1;
  NodeAt(FItems, Index2)->FIndex = Index2;
}

// A node counts as part of its own subtree. The loop ends at the node without a parent before
// comparing it, so asking about the root gives false: for root, A, B in a chain, B is in the
// subtree of A but not of the root.
bool TBaseTreeNodeEh::InSubtreeOf(TBaseTreeNodeEh* Node) const
{
  for (const TBaseTreeNodeEh* N = this; N && N->FParent; N = N->FParent)
    if (N == Node)
      return true;
  return false;
}

void TBaseTreeNodeEh::SetLevel(Integer Value)
{
  // Stops without visiting the children, relying on the rule that a child's level is always its
  // parent's plus one. If the node's level is right, the levels below it are too.
  if (Value == FLevel)
    return;
  if (FOwner && Value > FOwner->MaxLevel())
    throw Exception(QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - %1").arg(FOwner->MaxLevel()));
  FLevel = Value;
  for (Integer I = 0; I < FItems.Count(); ++I)
    NodeAt(FItems, I)->SetLevel(Value + 1);
}

// Partitions as a classic Hoare quicksort; it recurses into the smaller part
// and loops on the larger, so a sorted or adversarial child list cannot
// overflow the stack.
void TBaseTreeNodeEh::QuickSort(Integer L, Integer R, TObject* ParamSort, const TCompareNodesEh& CompareProg)
{
  while (L < R) {
    Integer I = L;
    Integer J = R;
    // The pivot is held as a node, not as a position, because the exchanges below may move it.
    TBaseTreeNodeEh* Pivot = NodeAt(FItems, (L + R) / 2);
    do {
      // Neither scan checks bounds; they stop at a node that does not compare as smaller or
      // larger. CompareProg must therefore be a consistent order that gives 0 for a node compared
      // with itself. Equal nodes are exchanged too, so their earlier order is not kept.
      while (CompareProg(NodeAt(FItems, I), Pivot, ParamSort) < 0)
        ++I;
      while (CompareProg(NodeAt(FItems, J), Pivot, ParamSort) > 0)
        --J;
      if (I <= J) {
        Exchange(I, J);
        ++I;
        --J;
      }
    } while (I <= J);
    if (GetCount() != FVisibleCount)
      VisibleItemsBecomeObsolete();
    // For L = 0, R = 9 and a partition ending at J = 2, I = 4, the part 0 to 2 is sorted by
    // recursion and the loop goes on with 4 to 9. The node at 3 is already in place.
    if (J - L < R - I) {
      QuickSort(L, J, ParamSort, CompareProg);
      L = I;
    } else {
      QuickSort(I, R, ParamSort, CompareProg);
      R = J;
    }
  }
}

bool TBaseTreeNodeEh::ExpandedChanging()
{
  return FOwner ? FOwner->ExpandedChanging(this) : true;
}

bool TBaseTreeNodeEh::VisibleChanging()
{
  return true;
}

void TBaseTreeNodeEh::VisibleItemsBecomeObsolete()
{
  FVisibleItemsObsolete = true;
}

// Only marks the parent's list. Hiding many children in a row thus costs one rebuild, at the next
// query.
void TBaseTreeNodeEh::ChildVisibleChanged(TBaseTreeNodeEh* Node)
{
  (void)Node;
  VisibleItemsBecomeObsolete();
}

// Forgets the children without freeing them. DeleteChildren deletes them before it calls this.
void TBaseTreeNodeEh::Clear()
{
  FItems.Clear();
  FVisibleItems.Clear();
}

void TBaseTreeNodeEh::ExpandedChanged()
{
  if (FOwner)
    FOwner->ExpandedChanged(this);
}

void TBaseTreeNodeEh::SortData(TObject* ParamSort, bool ARecurse, const TCompareNodesEh& CompareProg)
{
  if (GetCount() == 0)
    return;
  // Sorts this node's children first and then, if asked, each child's own. The comparison only
  // ever sees siblings, and no node changes its parent.
  QuickSort(0, GetCount() - 1, ParamSort, CompareProg);
  if (!ARecurse)
    return;
  for (Integer I = 0; I < GetCount(); ++I)
    NodeAt(FItems, I)->SortData(ParamSort, ARecurse, CompareProg);
}

void TBaseTreeNodeEh::VisibleChanged()
{
  if (FParent)
    FParent->ChildVisibleChanged(this);
}

// ---------------------------------------------------------------------------
// The tree.

TTreeListEh::TTreeListEh(TTreeNodeClassEh ItemClass) : TComponent(nullptr), FItemClass(ItemClass)
{
  FRoot = FItemClass();
  // The root needs the owner as well: CheckOwner compares it with the owner of each node linked
  // below it.
  FRoot->FOwner = this;
}

TTreeListEh::~TTreeListEh()
{
  delete FRoot;
}

TNewTreeNodeEh::~TNewTreeNodeEh()
{
  // Guards a new node until it is linked. If linking fails the node has no parent and is freed
  // here; if an exception comes after the link, the parent already owns it and it must stay.
  if (FNode && !FNode->Parent())
    delete FNode;
}

// The node is not linked yet and belongs to the caller. Data is stored as a plain pointer, and the
// node's destructor does not free it.
TBaseTreeNodeEh* TTreeListEh::CreateNode(const String& Text, TObject* Data)
{
  TBaseTreeNodeEh* Node = FItemClass();
  Node->FOwner = this;
  Node->FData = Data;
  Node->FText = Text;
  return Node;
}

TBaseTreeNodeEh* TTreeListEh::AddChild(const String& Text, TBaseTreeNodeEh* Parent, TObject* Data)
{
  TNewTreeNodeEh Node(CreateNode(Text, Data));
  AddNode(Node.Get(), Parent, naAddChildEh, true);
  return Node.Release();
}

static bool IsChildMode(TNodeAttachModeEh Mode)
{
  return Mode == naAddChildEh || Mode == naAddChildFirstEh;
}

// Settles the destination (none is the root) and answers whether a link of
// Node there is carried out at all: the root is never linked, and it has no
// siblings.
bool TTreeListEh::LinkApplies(TBaseTreeNodeEh* Node, TBaseTreeNodeEh*& Destination, TNodeAttachModeEh Mode) const
{
  if (!Node || Node == FRoot)
    return false;
  if (!Destination)
    Destination = FRoot;
  return Destination != FRoot || IsChildMode(Mode);
}

void TTreeListEh::AddNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex)
{
  if (!LinkApplies(Node, Destination, Mode))
    return;
  Link(Node, Destination, Mode, ReIndex);
  // Sent after the link is complete, so an override sees the final parent, index and level. Link
  // calls itself for some modes, which is why the notice is here and not there.
  NodeLinkChanged(Node, nlsAttachedEh, nullptr, -1);
}

void TTreeListEh::AddNewChildAt(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Parent, Integer At)
{
  // The short path below takes only a new, childless node placed before an existing child. With
  // five children, At = 2 qualifies; At = 5 or -1 appends through AddNode. Parent must not be null
  // here, unlike in AddNode.
  if (Node == FRoot || Node->FParent || Node->GetCount() > 0 || At < 0 || At >= Parent->GetCount()) {
    if (At >= 0 && At < Parent->GetCount())
      AddNode(Node, Parent->Items(At), naInsertEh, true);
    else
      AddNode(Node, Parent, naAddChildEh, true);
    return;
  }
  Parent->CheckOwner(Node);
  const Integer NewLevel = Parent->FLevel + 1;
  // Tested before Insert, so that a refusal leaves the parent's list untouched. The node has no
  // children, and its own level is all there is to check.
  if (NewLevel != Node->FLevel && NewLevel > FMaxLevel)
    throw Exception(QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - %1").arg(FMaxLevel));
  Parent->Insert(At, Node);
  Node->FIndex = At;
  Node->FParent = Parent;
  Parent->FHasChildren = true;
  Node->SetLevel(NewLevel);
  // As ReindexChildren from At, over the list itself.
  Parent->FVisibleItems.Clear();
  // Fetched after the insertion, since a growing list may move its storage.
  void** Items = Parent->FItems.List();
  for (Integer I = At + 1; I < Parent->GetCount(); ++I)
    static_cast<TBaseTreeNodeEh*>(Items[I])->FIndex = I;
  Parent->VisibleItemsBecomeObsolete();
  NodeLinkChanged(Node, nlsAttachedEh, nullptr, -1);
}

// The sibling modes are carried out as one of the others; the link is
// noticed once, by the caller.
void TTreeListEh::Link(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex)
{
  const bool AsChild = IsChildMode(Mode);
  switch (Mode) {
  case naAddEh:
    // Appending shifts no sibling, so there is nothing to reindex whatever the caller asked for.
    Link(Node, Destination->FParent, naAddChildEh, false);
    break;
  case naAddFirstEh:
    Link(Node, Destination->FParent, naAddChildFirstEh, ReIndex);
    break;
  case naAddAfterEh:
    // Among siblings A, B, C, "after B" becomes an insertion before C, while "after C" has no next
    // sibling and becomes an append. PositionOf is used because the stored index may be stale.
    if (PositionOf(Destination) == Destination->FParent->GetCount() - 1)
      Link(Node, Destination, naAddEh, ReIndex);
    else
      Link(Node, GetNextSibling(Destination), naInsertEh, ReIndex);
    break;
  default: {
    TBaseTreeNodeEh* Parent = AsChild ? Destination : Destination->FParent;
    Parent->CheckOwner(Node);
    // Checked before anything changes: a link that fails half-way would
    // leave a subtree with wrong levels, or lost when it was being moved.
    const Integer NewLevel = Parent->FLevel + 1;
    // With a maximum level of 5, a parent at level 3 and a subtree of height 2, the deepest node
    // would reach 4 + 2 = 6 and the link is refused. If the node already has the right level, no
    // level below it changes and the test is skipped.
    if (NewLevel != Node->FLevel && NewLevel + SubtreeHeight(Node) > FMaxLevel)
      throw Exception(QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - %1").arg(FMaxLevel));
    // The node names its parent once it is in the parent's list: a list
    // that cannot grow leaves it unlinked.
    if (Mode == naAddChildEh) {
      Node->FIndex = Parent->Add(Node);
    } else if (Mode == naAddChildFirstEh) {
      Parent->Insert(0, Node);
      Node->FIndex = 0;
    } else {
      // Read before the insertion, which pushes Destination one place further and puts Node where
      // it was.
      const Integer At = PositionOf(Destination);
      Parent->Insert(At, Node);
      Node->FIndex = At;
    }
    Node->FParent = Parent;
    Parent->FHasChildren = true;
    Node->SetLevel(NewLevel);
    // Without ReIndex the siblings behind the new node keep old indexes. A bulk loader can link
    // many nodes that way and call ReindexChildren once at the end.
    if (ReIndex && Mode == naAddChildFirstEh)
      ReindexChildren(Parent, false, -1, -1);
    else if (ReIndex && Mode == naInsertEh)
      ReindexChildren(Parent, false, -1, Node->FIndex);
    break;
  }
  }
}

// Null stands for the root. The children go with their whole subtrees, and no NodeLinkChanged is
// sent for them.
void TTreeListEh::DeleteChildren(TBaseTreeNodeEh* Node)
{
  if (!Node)
    Node = FRoot;
  for (Integer I = 0; I < Node->FItems.Count(); ++I)
    delete NodeAt(Node->FItems, I);
  Node->Clear();
}

void TTreeListEh::DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex)
{
  if (!Node || Node == FRoot)
    return;
  DeleteChildren(Node);
  // Extracted while it still exists, so that the detach notice gets a live node, although its
  // children are already gone.
  ExtractNode(Node, ReIndex);
  delete Node;
}

// Removes Node from its parent's list; the node keeps its parent, index and
// level values. Answers the position it had.
void TTreeListEh::Unlink(TBaseTreeNodeEh* Node, bool ReIndex)
{
  TBaseTreeNodeEh* Parent = Node->FParent;
  const Integer At = PositionOf(Node);
  // Determined before the removal. Taking out the last child shifts no other, and the reindexing
  // can be skipped.
  const bool WasLast = At == Parent->GetCount() - 1;
  Parent->Delete(At);
  Parent->FHasChildren = Parent->GetCount() > 0;
  if (ReIndex && !WasLast)
    ReindexChildren(Parent, false, -1, -1);
}

void TTreeListEh::ExtractNode(TBaseTreeNodeEh* Node, bool ReIndex)
{
  if (!Node || !Node->FParent)
    return;
  TBaseTreeNodeEh* OldParent = Node->FParent;
  // Taken before Unlink, because afterwards the node is no longer in the list and PositionOf would
  // answer -1.
  const Integer OldIndex = PositionOf(Node);
  Unlink(Node, ReIndex);
  NodeLinkChanged(Node, nlsDetachedEh, OldParent, OldIndex);
}

void TTreeListEh::Clear()
{
  DeleteChildren(FRoot);
}

void TTreeListEh::Expand(TBaseTreeNodeEh* Node, bool Recurse)
{
  if (!Node)
    Node = FRoot;
  if (Node->GetCount() == 0)
    return;
  // The root's own state is left alone, and its children are opened only with Recurse. A veto on
  // one node does not stop the recursion below it.
  if (Node != FRoot)
    Node->SetExpanded(true);
  if (!Recurse)
    return;
  for (Integer I = 0; I < Node->GetCount(); ++I)
    Expand(Node->Items(I), true);
}

void TTreeListEh::Collapse(TBaseTreeNodeEh* Node, bool Recurse)
{
  if (!Node)
    Node = FRoot;
  // Unlike Expand this also sets leaves and the root. A collapsed root hides nothing, because the
  // visible walks stop before looking at it.
  Node->SetExpanded(false);
  if (!Recurse)
    return;
  for (Integer I = 0; I < Node->GetCount(); ++I)
    Collapse(Node->Items(I), true);
}

void TTreeListEh::ReindexChildren(TBaseTreeNodeEh* Node, bool Recurse, Integer ToIndex, Integer FromIndex)
{
  if (!Node)
    Node = FRoot;
  Node->FVisibleItems.Clear();
  // -1 stands for the matching end of the list, and both ends are included. After an insertion at
  // 2 into what are now six children, the loop renumbers 2 to 5; for a node without children
  // ToIndex stays -1 and the loop does not run.
  if (FromIndex == -1)
    FromIndex = 0;
  if (ToIndex == -1)
    ToIndex = Node->GetCount() - 1;
  for (Integer I = FromIndex; I <= ToIndex; ++I) {
    TBaseTreeNodeEh* Child = Node->Items(I);
    Child->FIndex = I;
    if (Recurse)
      ReindexChildren(Child, true, -1, -1);
  }
  Node->VisibleItemsBecomeObsolete();
}

TBaseTreeNodeEh* TTreeListEh::FindNodeByData(TBaseTreeNodeEh* Node, TObject* Data) const
{
  if (!Node)
    Node = FRoot;
  // Searches each child and then its subtree before the next child, comparing pointers only. Node
  // itself is not tested, and the first match wins when several nodes share the same Data.
  for (Integer I = 0; I < Node->GetCount(); ++I) {
    TBaseTreeNodeEh* Child = Node->Items(I);
    if (Child->Data() == Data)
      return Child;
    if (TBaseTreeNodeEh* Found = FindNodeByData(Child, Data))
      return Found;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Navigation.

TBaseTreeNodeEh* TTreeListEh::GetPrevSibling(TBaseTreeNodeEh* Node) const
{
  if (!Node || !Node->Parent())
    return nullptr;
  const Integer At = PositionOf(Node);
  return At > 0 ? Node->Parent()->Items(At - 1) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNextSibling(TBaseTreeNodeEh* Node) const
{
  if (!Node || !Node->Parent())
    return nullptr;
  const Integer At = PositionOf(Node);
  return At >= 0 && At + 1 < Node->Parent()->GetCount() ? Node->Parent()->Items(At + 1) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetFirstChild(TBaseTreeNodeEh* Node) const
{
  return Node && Node->GetCount() > 0 ? Node->Items(0) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetLastChild(TBaseTreeNodeEh* Node) const
{
  return Node && Node->GetCount() > 0 ? Node->Items(Node->GetCount() - 1) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetFirst() const
{
  return GetFirstChild(FRoot);
}

TBaseTreeNodeEh* TTreeListEh::GetLast(TBaseTreeNodeEh* Node) const
{
  if (!Node)
    Node = FRoot;
  TBaseTreeNodeEh* Result = nullptr;
  // Follows the last child down to a leaf, which is the final node of the subtree in walking
  // order. A node without children gives null, not itself.
  while (Node->GetCount() > 0) {
    Node = GetLastChild(Node);
    Result = Node;
  }
  return Result;
}

TBaseTreeNodeEh* TTreeListEh::GetPrevious(TBaseTreeNodeEh* Node) const
{
  if (!Node || Node == FRoot)
    return Node;
  // The node before this one is the deepest last node below the previous sibling. In a tree of A
  // with children A1 and A2, followed by B, the one before B is A2, before A1 it is A, and before
  // A there is none.
  if (TBaseTreeNodeEh* Prev = GetPrevSibling(Node)) {
    TBaseTreeNodeEh* Deepest = GetLast(Prev);
    return Deepest ? Deepest : Prev;
  }
  return Node->Parent() == FRoot ? nullptr : Node->Parent();
}

TBaseTreeNodeEh* TTreeListEh::GetNext(TBaseTreeNodeEh* Node) const
{
  if (!Node || Node == FRoot)
    return Node;
  if (Node->GetCount() > 0)
    return Node->Items(0);
  // With no children to enter, climbs until some ancestor has a next sibling: from A2 in the tree
  // A (A1, A2), B it goes up to A and finds B. Reaching the root means the walk is over.
  for (TBaseTreeNodeEh* N = Node; N && N != FRoot; N = N->Parent())
    if (TBaseTreeNodeEh* Next = GetNextSibling(N))
      return Next;
  return nullptr;
}

bool TTreeListEh::NodeHasChildren(TBaseTreeNodeEh* Node) const
{
  return (Node ? Node : FRoot)->HasChildren();
}

// ---------------------------------------------------------------------------
// Visible walks.

TBaseTreeNodeEh* TTreeListEh::GetFirstVisible() const
{
  // Looking at the top level is enough, because a hidden node hides everything below it.
  for (Integer I = 0; I < FRoot->GetCount(); ++I)
    if (FRoot->Items(I)->Visible())
      return FRoot->Items(I);
  return nullptr;
}

bool TTreeListEh::GetPathVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const
{
  if (!Node || Node == FRoot)
    return false;
  // Only the ancestors are examined; whether Node itself is visible is a separate question for the
  // caller. A child of the root has no ancestors to test and gives true.
  for (TBaseTreeNodeEh* A = Node->Parent(); A && A != FRoot; A = A->Parent())
    if (!A->Visible() || (ConsiderCollapsed && !A->Expanded()))
      return false;
  return true;
}

// The nearest ancestor that is itself shown; the root when there is none.
TBaseTreeNodeEh* TTreeListEh::GetVisibleAncestor(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const
{
  if (!Node || Node == FRoot)
    return FRoot;
  // The ancestor's own Expanded state is not tested: a collapsed node is still shown itself and is
  // the right answer for something hidden inside it.
  for (TBaseTreeNodeEh* A = Node->Parent(); A && A != FRoot; A = A->Parent())
    if (A->Visible() && GetPathVisible(A, ConsiderCollapsed))
      return A;
  return FRoot;
}

// The outermost node on the way from the root to Node that hides Node: a
// hidden node, or a collapsed shown one. None when Node itself is shown.
static TBaseTreeNodeEh* HidingNode(TBaseTreeNodeEh* Root, TBaseTreeNodeEh* Node, bool ConsiderCollapsed)
{
  std::vector<TBaseTreeNodeEh*> Path;
  for (TBaseTreeNodeEh* N = Node; N && N != Root; N = N->Parent())
    Path.push_back(N);
  // The path was collected from Node upwards and is read backwards, so the outermost hiding node
  // is found first. A collapsed Node hides its children, not itself, hence the exception for it
  // below.
  for (auto It = Path.rbegin(); It != Path.rend(); ++It) {
    if (!(*It)->Visible())
      return *It;
    if (ConsiderCollapsed && *It != Node && !(*It)->Expanded())
      return *It;
  }
  return nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNextVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const
{
  if (!Node || Node == FRoot)
    return nullptr;
  // Starting from a hidden node, the walk continues behind whatever hides it. If A is collapsed
  // and followed by B, the next visible node after A's child is B.
  TBaseTreeNodeEh* Candidate = HidingNode(FRoot, Node, ConsiderCollapsed);
  if (!Candidate) {
    Candidate = Node;
    if (Node->GetCount() > 0 && (Node->Expanded() || !ConsiderCollapsed)) {
      Candidate = Node->Items(0);
      // A hidden first child is not returned but stays the candidate, and the loop below looks
      // through its siblings.
      if (Candidate->Visible())
        return Candidate;
    }
  }
  // The candidate's subtree is done; walk on to the next shown sibling.
  while (Candidate && Candidate != FRoot) {
    TBaseTreeNodeEh* Next = GetNextSibling(Candidate);
    if (!Next) {
      // The parent comes earlier in the order, so it is not returned; only the siblings after it
      // are still to be looked at.
      Candidate = Candidate->Parent();
      continue;
    }
    if (Next->Visible())
      return Next;
    Candidate = Next;
  }
  return nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNextVisibleSibling(TBaseTreeNodeEh* Node) const
{
  if (!Node || !Node->Parent())
    return nullptr;
  TBaseTreeNodeEh* Parent = Node->Parent();
  // The call also rebuilds outdated bookkeeping, so VisibleIndex is current when it is read below.
  // When every child is visible that index is not kept up, and the real position is used instead.
  if (Parent->GetVisibleCount() == Parent->GetCount())
    return GetNextSibling(Node);
  const Integer Next = Node->VisibleIndex() + 1;
  return Next < Parent->GetVisibleCount() ? Parent->GetVisibleItem(Next) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetPriorVisibleSibling(TBaseTreeNodeEh* Node) const
{
  if (!Node || !Node->Parent())
    return nullptr;
  TBaseTreeNodeEh* Parent = Node->Parent();
  if (Parent->GetVisibleCount() == Parent->GetCount())
    return GetPrevSibling(Node);
  // The first visible child has index 0, which gives -1 here and therefore null.
  const Integer Prior = Node->VisibleIndex() - 1;
  return Prior >= 0 ? Parent->GetVisibleItem(Prior) : nullptr;
}

// ---------------------------------------------------------------------------
// Virtual hooks.

Integer TTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* Rec1, TBaseTreeNodeEh* Rec2, TObject* ParamSort)
{
  (void)Rec1;
  (void)Rec2;
  (void)ParamSort;
  return 0;
}

bool TTreeListEh::ExpandedChanging(TBaseTreeNodeEh* Node)
{
  // Starts as true, so the change goes ahead unless the event turns it down.
  bool Allowed = true;
  RaiseEventAnswer(this, Allowed, OnExpandedChanging, Node);
  return Allowed;
}

void TTreeListEh::ExpandedChanged(TBaseTreeNodeEh* Node)
{
  if (OnExpandedChanged)
    RaiseEvent(this, OnExpandedChanged, Node);
}

void TTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex)
{
  if (!LinkApplies(Node, Destination, Mode))
    return;
  const bool AsChild = IsChildMode(Mode);
  // InSubtreeOf also matches the node itself, so moving a node to itself is refused just like
  // moving it below one of its descendants.
  if (Destination->InSubtreeOf(Node))
    throw Exception(QStringLiteral("Reference-loop found"));
  TBaseTreeNodeEh* NewParent = AsChild ? Destination : Destination->Parent();
  // Refused before the node leaves its place: a node of another tree
  // would otherwise be lost from both.
  NewParent->CheckOwner(Node);
  if (NewParent->Level() + 1 + SubtreeHeight(Node) > FMaxLevel)
    throw Exception(QStringLiteral("TBaseTreeNodeEh.SetLevel: Max level exceed - %1").arg(FMaxLevel));
  // All checks are done by now. The move then sends two notices, one detached with the old parent
  // and position and one attached.
  ExtractNode(Node, ReIndex);
  AddNode(Node, Destination, Mode, ReIndex);
}

void TTreeListEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse)
{
  FRoot->SortData(ParamSort, ARecurse, CompareProg);
}

// Does nothing here; it is the place where a derived tree learns of links and removals. For an
// attached node OldParent is null and OldIndex is -1.
void TTreeListEh::NodeLinkChanged(TBaseTreeNodeEh* Node, TNodeLinkStateEh LinkState, TBaseTreeNodeEh* OldParent,
                                  Integer OldIndex)
{
  (void)Node;
  (void)LinkState;
  (void)OldParent;
  (void)OldIndex;
}
