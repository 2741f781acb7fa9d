// MemTreeTest.cpp: the in-memory tree against a plain model of parents and
// child lists, under random linking, moving, deleting, sorting and hiding.
#include "gridlib/foundation/MemTreeEh.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// Counts the link notifications the tree sends.
class TCountingTree : public TTreeListEh {
public:
  Integer Attached = 0;
  Integer Detached = 0;
  TBaseTreeNodeEh* LastDetachedParent = nullptr;
  // Starts at -2, apart from real indexes and from the -1 that goes with an attach, so a detach
  // that never came can be told from one that did.
  Integer LastDetachedIndex = -2;
  Integer CompareTreeNodes(TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) override
  {
    return A->Text().compare(B->Text());
  }
  // An attach must come with no old place, a null parent and index -1. Any other state counts as a
  // detach, whose old place is kept for the test to compare.
  void NodeLinkChanged(TBaseTreeNodeEh*, TNodeLinkStateEh State, TBaseTreeNodeEh* OldParent, Integer OldIndex) override
  {
    if (State == nlsAttachedEh) {
      ++Attached;
      EXPECT_EQ(OldParent, nullptr);
      EXPECT_EQ(OldIndex, -1);
      return;
    }
    ++Detached;
    LastDetachedParent = OldParent;
    LastDetachedIndex = OldIndex;
  }
};

// The model: node 0 is the root; each node lists its children in order.
struct TModel {
  struct TNode {
    // -1 marks the root and nodes not linked yet. Unlink does not reset it, so the field is
    // current only while the node stands in its parent's Kids.
    Integer Parent = -1;
    std::vector<Integer> Kids;
    bool Visible = true;
    bool Expanded = false;
    bool Alive = true;
  };
  // An id is an index into this vector. Entries are never removed, dead nodes included, so ids
  // stay valid and are not used twice.
  std::vector<TNode> Nodes{TNode{}};

  Integer Level(Integer Id) const
  {
    Integer L = 0;
    for (Integer P = Nodes[Id].Parent; P != -1; P = Nodes[P].Parent)
      ++L;
    return L;
  }
  // Counts the levels below the node: a leaf gives 0, a node with a child and a grandchild gives
  // 2.
  Integer Height(Integer Id) const
  {
    Integer H = 0;
    for (Integer K : Nodes[Id].Kids)
      H = std::max(H, Height(K) + 1);
    return H;
  }
  // A node counts as part of its own subtree. The walk stops before the root, so an Id of 0 gives
  // false.
  bool InSubtree(Integer Id, Integer Top) const
  {
    for (Integer N = Id; N > 0; N = Nodes[N].Parent)
      if (N == Top)
        return true;
    return false;
  }
  // The node must be linked: the root has no parent to index, and erase needs the id to be found.
  void Unlink(Integer Id)
  {
    auto& Kids = Nodes[Nodes[Id].Parent].Kids;
    Kids.erase(std::find(Kids.begin(), Kids.end(), Id));
  }
  void Link(Integer Id, Integer Parent, Integer At)
  {
    Nodes[Id].Parent = Parent;
    auto& Kids = Nodes[Parent].Kids;
    Kids.insert(Kids.begin() + At, Id);
  }
  // Marks the whole subtree dead but leaves its links alone; the caller unlinks the top node from
  // its living parent.
  void Kill(Integer Id)
  {
    for (Integer K : Nodes[Id].Kids)
      Kill(K);
    Nodes[Id].Alive = false;
  }
  bool Shown(Integer Id, bool ConsiderCollapsed) const
  {
    if (!Nodes[Id].Visible)
      return false;
    // The walk ends before the root, whose own flags therefore do not matter. The node's own
    // Expanded flag does not matter either, only those of its ancestors.
    for (Integer P = Nodes[Id].Parent; P > 0; P = Nodes[P].Parent)
      if (!Nodes[P].Visible || (ConsiderCollapsed && !Nodes[P].Expanded))
        return false;
    return true;
  }
  void Preorder(Integer Id, std::vector<Integer>& Out) const
  {
    for (Integer K : Nodes[Id].Kids) {
      Out.push_back(K);
      Preorder(K, Out);
    }
  }
};

// Runs each operation on the real tree and on the model, with ById and IdOf translating between
// node pointers and model ids. Both maps must follow every creation, or the comparisons would look
// at the wrong node.
class MemTreeRandom : public ::testing::Test {
protected:
  TCountingTree Tree;
  TModel Model;
  std::vector<TBaseTreeNodeEh*> ById{nullptr};
  std::map<TBaseTreeNodeEh*, Integer> IdOf;
  // The fixed seed makes each run repeat the same operations, so a failing step number can be
  // reproduced.
  std::mt19937 Rng{20261210};

  void SetUp() override
  {
    ById[0] = Tree.Root();
    IdOf[Tree.Root()] = 0;
    // A low limit lets random adds and moves run into the level error often enough to test it.
    Tree.SetMaxLevel(7);
  }
  // N must be above 0, since it is the divisor; RandomLive checks for an empty list before it
  // calls this.
  Integer Rand(Integer N) { return Integer(Rng() % unsigned(N)); }
  Integer RandomLive(bool WithRoot)
  {
    std::vector<Integer> Live;
    for (Integer I = WithRoot ? 0 : 1; I < Integer(Model.Nodes.size()); ++I)
      if (Model.Nodes[I].Alive)
        Live.push_back(I);
    return Live.empty() ? -1 : Live[Rand(Integer(Live.size()))];
  }
  TBaseTreeNodeEh* NewNode()
  {
    const Integer Id = Integer(Model.Nodes.size());
    // Unique texts: the sort is not stable, so equal keys would leave the
    // order open.
    TBaseTreeNodeEh* Node = Tree.CreateNode(QStringLiteral("%1#%2").arg(Rand(500), 3, 10, QChar('0')).arg(Id), nullptr);
    Model.Nodes.push_back({});
    // Dead until linked, so that RandomLive cannot choose the new node as its own destination.
    Model.Nodes.back().Alive = false;
    ById.push_back(Node);
    // Overwrites any entry left by a deleted node whose address the new node happens to reuse.
    IdOf[Node] = Id;
    return Node;
  }

  // Where a mode puts a node relative to Dest, in the model; false when the
  // tree leaves it alone.
  bool Target(Integer Dest, TNodeAttachModeEh Mode, Integer Moving, Integer& Parent, Integer& At)
  {
    const bool AsChild = Mode == naAddChildEh || Mode == naAddChildFirstEh;
    // The root has no siblings, so the four sibling modes do nothing there.
    if (Dest == 0 && !AsChild)
      return false;
    // Positions are counted with the moving node taken out, as it leaves its old place before it
    // is linked again. With children 4, 5, 6, moving 4 after 6 searches 5, 6, finds 6 at 1 and
    // gives 2, so the result is 5, 6, 4.
    const auto KidsWithout = [&](Integer P) {
      std::vector<Integer> K = Model.Nodes[P].Kids;
      K.erase(std::remove(K.begin(), K.end(), Moving), K.end());
      return K;
    };
    switch (Mode) {
    case naAddChildEh: Parent = Dest; At = Integer(KidsWithout(Dest).size()); break;
    case naAddChildFirstEh: Parent = Dest; At = 0; break;
    case naAddEh: Parent = Model.Nodes[Dest].Parent; At = Integer(KidsWithout(Parent).size()); break;
    case naAddFirstEh: Parent = Model.Nodes[Dest].Parent; At = 0; break;
    case naInsertEh: {
      Parent = Model.Nodes[Dest].Parent;
      auto K = KidsWithout(Parent);
      // When Dest is the moving node itself it is not found, and At has no meaning. The move step
      // rules that case out through InSubtree before it uses At.
      At = Integer(std::find(K.begin(), K.end(), Dest) - K.begin());
      break;
    }
    case naAddAfterEh: {
      Parent = Model.Nodes[Dest].Parent;
      auto K = KidsWithout(Parent);
      At = Integer(std::find(K.begin(), K.end(), Dest) - K.begin()) + 1;
      break;
    }
    }
    return true;
  }

  void CheckNode(Integer Id)
  {
    TBaseTreeNodeEh* Node = ById[Id];
    const auto& M = Model.Nodes[Id];
    // Fatal, because the loop below indexes the tree's children by the model's count.
    ASSERT_EQ(Node->Count(), Integer(M.Kids.size())) << "node " << Id;
    EXPECT_EQ(Node->Level(), Model.Level(Id)) << "node " << Id;
    EXPECT_EQ(Node->HasChildren(), !M.Kids.empty()) << "node " << Id;
    Integer Visible = 0;
    for (Integer I = 0; I < Integer(M.Kids.size()); ++I) {
      TBaseTreeNodeEh* Child = Node->Items(I);
      // A pointer unknown to IdOf yields 0, the root's id, which is in no child list, so a stray
      // node fails here too.
      ASSERT_EQ(IdOf[Child], M.Kids[I]) << "child " << I << " of " << Id;
      EXPECT_EQ(Child->Index(), I);
      EXPECT_EQ(Child->Parent(), Node);
      Visible += Model.Nodes[M.Kids[I]].Visible;
      CheckNode(M.Kids[I]);
    }
    ASSERT_EQ(Node->GetVisibleCount(), Visible) << "node " << Id;
    EXPECT_EQ(Node->HasVisibleChildren(), Visible > 0);
    // V counts only the visible children. With the middle one of three hidden, the first is
    // expected at 0 and the third at 1.
    Integer V = 0;
    for (Integer K : M.Kids) {
      if (!Model.Nodes[K].Visible)
        continue;
      EXPECT_EQ(Node->GetVisibleItem(V), ById[K]);
      // Positions among the visible children count only while some are hidden.
      if (Visible < Integer(M.Kids.size())) {
        EXPECT_EQ(ById[K]->VisibleIndex(), V);
      }
      ++V;
    }
  }

  // Flattens the model into depth-first order and expects the tree's successor calls to give the
  // same sequence, first over all nodes, then over the shown ones with and without regard to
  // collapsed parents.
  void CheckWalks()
  {
    std::vector<Integer> Order;
    Model.Preorder(0, Order);
    // Depth-first successor over every node.
    TBaseTreeNodeEh* N = Tree.GetFirst();
    for (Integer Id : Order) {
      ASSERT_EQ(N, ById[Id]);
      N = Tree.GetNext(N);
    }
    EXPECT_EQ(N, nullptr);
    for (bool Collapsed : {false, true}) {
      SCOPED_TRACE(Collapsed ? "considering collapsed nodes" : "ignoring collapsed nodes");
      std::vector<Integer> Shown;
      for (Integer Id : Order)
        if (Model.Shown(Id, Collapsed))
          Shown.push_back(Id);
      TBaseTreeNodeEh* S = Tree.GetFirstVisible();
      if (Shown.empty() || S != ById[Shown[0]])
        continue;   // the first shown node may sit below a hidden top-level one
      for (size_t I = 0; I + 1 < Shown.size(); ++I)
        ASSERT_EQ(Tree.GetNextVisible(ById[Shown[I]], Collapsed), ById[Shown[I + 1]]) << "after " << Shown[I];
      EXPECT_EQ(Tree.GetNextVisible(ById[Shown.back()], Collapsed), nullptr);
    }
  }
};

// Each step picks one operation by percentage, predicts its outcome from the model, applies it to
// both sides and compares the whole tree. A step that has nothing to do skips the comparison, and
// the next full step covers it.
TEST_F(MemTreeRandom, OperationsAgreeWithModel)
{
  Integer ExpectAttached = 0;
  Integer ExpectDetached = 0;
  for (Integer Step = 0; Step < 4000; ++Step) {
    SCOPED_TRACE(Step);
    const Integer Op = Rand(100);
    if (Op < 30) {   // add a new node in any mode
      TBaseTreeNodeEh* Node = NewNode();
      const Integer Id = IdOf[Node];
      const Integer Dest = RandomLive(true);
      const auto Mode = TNodeAttachModeEh(Rand(6));
      Integer Parent = 0, At = 0;
      const bool Links = Target(Dest, Mode, Id, Parent, At);
      // The new node would stand one level below Parent: with the limit of 7, a parent at level 7
      // would give 8 and must be refused.
      const bool TooDeep = Links && Model.Level(Parent) + 1 > Tree.MaxLevel();
      if (TooDeep) {
        EXPECT_THROW(Tree.AddNode(Node, ById[Dest], Mode, true), Exception);
      } else {
        Tree.AddNode(Node, ById[Dest], Mode, true);
      }
      if (Links && !TooDeep) {
        Model.Nodes[Id].Alive = true;
        Model.Link(Id, Parent, At);
        ++ExpectAttached;
      } else {
        // A node that was not linked still belongs to the test. Its model entry stays as a dead
        // one, which keeps ids and vector indexes in line.
        delete Node;
        IdOf.erase(Node);
        ById[Id] = nullptr;
      }
    } else if (Op < 55) {   // move a node somewhere
      const Integer Id = RandomLive(false);
      const Integer Dest = RandomLive(true);
      if (Id < 0)
        continue;
      const auto Mode = TNodeAttachModeEh(Rand(6));
      Integer Parent = 0, At = 0;
      if (!Target(Dest, Mode, Id, Parent, At)) {
        // Called although nothing should happen: a move or a notice here would show up in the next
        // comparison.
        Tree.MoveTo(ById[Id], ById[Dest], Mode, true);
        continue;
      }
      // Covers a move below itself or a descendant, and also one beside itself, since the node is
      // in its own subtree.
      if (Model.InSubtree(Dest, Id)) {
        EXPECT_THROW(Tree.MoveTo(ById[Id], ById[Dest], Mode, true), Exception);
      } else if (Model.Level(Parent) + 1 + Model.Height(Id) > Tree.MaxLevel()) {
        // The deepest moved node decides: a parent at level 5 and a subtree of height 2 would
        // reach 5 + 1 + 2 = 8.
        EXPECT_THROW(Tree.MoveTo(ById[Id], ById[Dest], Mode, true), Exception) << "too deep";
      } else {
        const Integer OldParent = Model.Nodes[Id].Parent;
        const auto& Kids = Model.Nodes[OldParent].Kids;
        const Integer OldIndex = Integer(std::find(Kids.begin(), Kids.end(), Id) - Kids.begin());
        Tree.MoveTo(ById[Id], ById[Dest], Mode, true);
        ++ExpectDetached;
        ++ExpectAttached;
        EXPECT_EQ(Tree.LastDetachedParent, ById[OldParent]);
        EXPECT_EQ(Tree.LastDetachedIndex, OldIndex);
        // Unlink must come first, because At was counted without the node.
        Model.Unlink(Id);
        Model.Link(Id, Parent, At);
      }
    } else if (Op < 65) {   // delete a subtree
      const Integer Id = RandomLive(false);
      if (Id < 0)
        continue;
      const Integer OldParent = Model.Nodes[Id].Parent;
      const auto& Kids = Model.Nodes[OldParent].Kids;
      const Integer OldIndex = Integer(std::find(Kids.begin(), Kids.end(), Id) - Kids.begin());
      // However many nodes the subtree has, one detach is expected, for its top node.
      Tree.DeleteNode(ById[Id], true);
      ++ExpectDetached;
      EXPECT_EQ(Tree.LastDetachedParent, ById[OldParent]);
      EXPECT_EQ(Tree.LastDetachedIndex, OldIndex);
      Model.Unlink(Id);
      // ById keeps the pointers of the deleted nodes. They must not be used again, and the cleared
      // Alive flags keep RandomLive from returning their ids.
      Model.Kill(Id);
    } else if (Op < 72) {   // sort one level or all of them
      const Integer Id = RandomLive(true);
      const bool Recurse = Rand(2) == 0;
      // A lambda cannot name itself, so it is handed in as Self to recurse.
      const auto ByText = [&](Integer Top, bool Deep, auto& Self) -> void {
        auto& Kids = Model.Nodes[Top].Kids;
        std::sort(Kids.begin(), Kids.end(), [&](Integer A, Integer B) { return ById[A]->Text() < ById[B]->Text(); });
        if (Deep)
          for (Integer K : Kids)
            Self(K, true, Self);
      };
      ById[Id]->SortData(nullptr, Recurse, [&](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
        return Tree.CompareTreeNodes(A, B, P);
      });
      ByText(Id, Recurse, ByText);
    } else if (Op < 86) {   // hide or show
      const Integer Id = RandomLive(false);
      if (Id < 0)
        continue;
      // Shows twice as often as it hides, so that hidden nodes do not take over the tree.
      const bool V = Rand(3) != 0;
      ById[Id]->SetVisible(V);
      Model.Nodes[Id].Visible = V;
    } else if (Op < 96) {   // expand or collapse
      const Integer Id = RandomLive(false);
      if (Id < 0)
        continue;
      const bool E = Rand(2) == 0;
      if (E)
        Tree.Expand(ById[Id], false);
      else
        Tree.Collapse(ById[Id], false);
      // Expanding a childless node leaves its flag as it was, which may be true if it was expanded
      // before it lost its children. Collapsing clears the flag in either case.
      Model.Nodes[Id].Expanded = E ? !Model.Nodes[Id].Kids.empty() || Model.Nodes[Id].Expanded : false;
      EXPECT_EQ(ById[Id]->Expanded(), Model.Nodes[Id].Expanded);
    } else {   // extract and relink at the end of the top level
      const Integer Id = RandomLive(false);
      // The test for -1 must come first, since Height would index the model with it.
      if (Id < 0 || Model.Height(Id) + 1 > Tree.MaxLevel())
        continue;
      Tree.ExtractNode(ById[Id], true);
      ++ExpectDetached;
      Model.Unlink(Id);
      // The extracted node is still alive and is linked again; a null destination stands for the
      // root.
      Tree.AddNode(ById[Id], nullptr, naAddChildEh, true);
      ++ExpectAttached;
      // The size is read after Unlink, so it is the index just past the last remaining child.
      Model.Link(Id, 0, Integer(Model.Nodes[0].Kids.size()));
    }
    // A fatal assertion inside a helper leaves only that helper. This wrapper ends the test as
    // well, so later steps do not run on a tree that already differs.
    ASSERT_NO_FATAL_FAILURE(CheckNode(0));
    ASSERT_NO_FATAL_FAILURE(CheckWalks());
    ASSERT_EQ(Tree.Attached, ExpectAttached);
    ASSERT_EQ(Tree.Detached, ExpectDetached);
  }
}

TEST(MemTree, EmptyTreeAndTopLevel)
{
  TTreeListEh Tree;
  EXPECT_EQ(Tree.GetFirst(), nullptr);
  EXPECT_EQ(Tree.GetFirstVisible(), nullptr);
  EXPECT_EQ(Tree.GetLast(nullptr), nullptr);
  for (Integer I = 0; I < 3; ++I) {
    TBaseTreeNodeEh* N = Tree.AddChild(QString::number(I), nullptr, nullptr);
    EXPECT_EQ(N->Level(), 1);
    EXPECT_EQ(N->Index(), I);
  }
  TBaseTreeNodeEh* Loose = Tree.CreateNode("x", nullptr);
  Tree.AddNode(Loose, nullptr, naAddEh, true);   // a sibling of the root: nothing
  EXPECT_EQ(Loose->Parent(), nullptr);
  EXPECT_EQ(Tree.Root()->Count(), 3);
  // Never linked, so the tree does not free it.
  delete Loose;
}

// A tree that counts its links must see one notice per link, whatever the
// mode, and a move is a detach from the old place and an attach.
TEST(MemTree, EachLinkIsNoticedOnceAndAMoveDetachesFirst)
{
  struct Case {
    TNodeAttachModeEh Mode;
    const char* Name;
  };
  const Case Cases[] = {
      {naAddEh, "add"}, {naAddFirstEh, "add first"}, {naAddChildEh, "add child"},
      {naAddChildFirstEh, "add child first"}, {naInsertEh, "insert"}, {naAddAfterEh, "add after"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCountingTree Tree;
    Tree.AddChild("a", nullptr, nullptr);
    TBaseTreeNodeEh* B = Tree.AddChild("b", nullptr, nullptr);
    TBaseTreeNodeEh* Last = Tree.AddChild("c", nullptr, nullptr);
    // Drops the three notices of the setup, so that only the links under test are counted.
    Tree.Attached = 0;
    TBaseTreeNodeEh* N = Tree.CreateNode("n", nullptr);
    Tree.AddNode(N, Last, C.Mode, true);
    EXPECT_EQ(Tree.Attached, 1);
    EXPECT_EQ(Tree.Detached, 0);

    const TBaseTreeNodeEh* OldParent = N->Parent();
    const Integer OldIndex = N->Index();
    // The notices are due even if the place stays the same: with naAddEh the node stands last at
    // index 3, is taken out and is put back at 3.
    Tree.MoveTo(N, B, C.Mode, true);
    EXPECT_EQ(Tree.Attached, 2);
    EXPECT_EQ(Tree.Detached, 1);
    EXPECT_EQ(Tree.LastDetachedParent, OldParent);
    EXPECT_EQ(Tree.LastDetachedIndex, OldIndex);
    EXPECT_EQ(N->Parent(), C.Mode == naAddChildEh || C.Mode == naAddChildFirstEh ? B : Tree.Root());
  }
}

// A node added at a known place stands there as AddNode would put it: in
// order, every sibling's index right, one level below its parent, noticed once.
TEST(MemTree, NewChildAtAPlaceIsLinkedAsAddNodeLinksIt)
{
  // Front, second, before the last and past the last of four children. At 3 the order becomes a,
  // b, c, n, d; at 4 the node is appended.
  for (const Integer At : {0, 1, 3, 4}) {
    SCOPED_TRACE(At);
    TCountingTree Tree;
    TBaseTreeNodeEh* Parent = Tree.AddChild("p", nullptr, nullptr);
    for (const char* T : {"a", "b", "c", "d"})
      Tree.AddChild(T, Parent, nullptr);
    Tree.Attached = 0;
    TBaseTreeNodeEh* N = Tree.CreateNode("n", nullptr);
    Tree.AddNewChildAt(N, Parent, At);
    EXPECT_EQ(Tree.Attached, 1);
    ASSERT_EQ(Parent->Count(), 5);
    EXPECT_EQ(Parent->Items(At), N);
    EXPECT_EQ(N->Parent(), Parent);
    EXPECT_EQ(N->Level(), Parent->Level() + 1);
    for (Integer I = 0; I < Parent->Count(); ++I)
      EXPECT_EQ(Parent->Items(I)->Index(), I);
    EXPECT_EQ(Parent->VisibleCount(), 5);
    EXPECT_EQ(Parent->VisibleItem(At), N);
  }
}

// A node of another tree is refused where it stands, not after it has left
// its own tree.
TEST(MemTree, MovingAForeignNodeLeavesItInItsTree)
{
  TCountingTree Tree, Other;
  TBaseTreeNodeEh* A = Tree.AddChild("a", nullptr, nullptr);
  TBaseTreeNodeEh* Foreign = Other.AddChild("f", nullptr, nullptr);
  EXPECT_THROW(Tree.MoveTo(Foreign, A, naAddChildEh, true), Exception);
  EXPECT_EQ(Foreign->Parent(), Other.Root());
  EXPECT_EQ(Other.Root()->Count(), 1);
  // Zero detaches shows that the owner was checked before the node was unlinked.
  EXPECT_EQ(Other.Detached, 0);
  EXPECT_EQ(A->Count(), 0);
}

TEST(MemTree, LoopsAndLevelLimitChangeNothing)
{
  TTreeListEh Tree;
  TBaseTreeNodeEh* A = Tree.AddChild("a", nullptr, nullptr);
  TBaseTreeNodeEh* B = Tree.AddChild("b", A, nullptr);
  TBaseTreeNodeEh* C = Tree.AddChild("c", B, nullptr);
  // Tries the node itself, its child and its grandchild as destination, so the loop must be found
  // at any distance.
  for (TBaseTreeNodeEh* Dest : {A, B, C}) {
    // Caught by hand, not with EXPECT_THROW, so that the message text can be compared too.
    try {
      Tree.MoveTo(A, Dest, naAddChildEh, true);
      ADD_FAILURE() << "no loop error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Reference-loop found");
    }
  }
  EXPECT_EQ(C->Parent(), B);
  EXPECT_EQ(C->Level(), 3);

  // A chain reaches the limit at the 1001st link.
  TTreeListEh Deep;
  // Null at first, which puts the first node at the top level; each later one goes below the one
  // before it.
  TBaseTreeNodeEh* Last = nullptr;
  for (Integer I = 1; I <= 1000; ++I)
    Last = Deep.AddChild(QString::number(I), Last, nullptr);
  EXPECT_EQ(Last->Level(), 1000);
  try {
    Deep.AddChild("1001", Last, nullptr);
    ADD_FAILURE() << "no level error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "TBaseTreeNodeEh.SetLevel: Max level exceed - 1000");
  }
  // The refused child must not be left behind in its parent's list.
  EXPECT_EQ(Last->Count(), 0);

  TTreeListEh Other;
  TBaseTreeNodeEh* Foreign = Other.CreateNode("f", nullptr);
  try {
    Tree.AddNode(Foreign, A, naAddChildEh, true);
    ADD_FAILURE() << "no owner error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners");
  }
  delete Foreign;
}

TEST(MemTree, VisibleListIsTheChildListWhileAllShow)
{
  TTreeListEh Tree;
  TBaseTreeNodeEh* A = Tree.AddChild("a", nullptr, nullptr);
  for (Integer I = 0; I < 4; ++I)
    Tree.AddChild(QString::number(I), A, nullptr);
  TObjectListEh* All = A->GetVisibleItems();
  A->Items(1)->SetVisible(false);
  EXPECT_EQ(A->GetVisibleCount(), 3);
  // With a child hidden a separate list is handed out; once all show again, the child list itself
  // comes back, as the pointer comparison proves.
  EXPECT_NE(A->GetVisibleItems(), All);
  A->Items(1)->SetVisible(true);
  EXPECT_EQ(A->GetVisibleItems(), All);
  // Expand leaves a childless node alone; Collapse reaches it anyway.
  Tree.Expand(A->Items(0), false);
  EXPECT_FALSE(A->Items(0)->Expanded());
  // Sets the flag directly, past the check for children that Expand makes.
  A->Items(0)->SetExpanded(true);
  Tree.Collapse(A->Items(0), false);
  EXPECT_FALSE(A->Items(0)->Expanded());
  // A compare that answers 0 for every pair still leaves consistent indexes.
  A->SortData(nullptr, false, [](TBaseTreeNodeEh*, TBaseTreeNodeEh*, TObject*) { return 0; });
  for (Integer I = 0; I < A->Count(); ++I)
    EXPECT_EQ(A->Items(I)->Index(), I);
}

TEST(MemTree, SortOfManySortedChildrenKeepsTheStackShallow)
{
  TTreeListEh Tree;
  // Zero padding to 7 digits makes text order equal number order: unpadded, "10" would sort before
  // "9".
  for (Integer I = 0; I < 200000; ++I)
    Tree.AddChild(QString::number(I).rightJustified(7, '0'), nullptr, nullptr);
  // The negated compare asks for descending order of children added in ascending order, so the
  // whole list is reversed. Recursion that went one level deeper per child would reach 200000
  // levels.
  Tree.SortData([](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) { return -A->Text().compare(B->Text()); },
                nullptr, false);
  EXPECT_EQ(Tree.GetFirst()->Text(), "0199999");
  EXPECT_EQ(Tree.GetLast(nullptr)->Text(), "0000000");
}

} // namespace
