// ComponentsTest.cpp: ownership, names, free notification, collections and
// the class registry.
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/platform/rtl/QtPrinters.h"
#include "tests/support/ReportedErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Records what it is told and counts live instances.
class TWatcher : public TComponent {
  VELMORA_CLASS(TWatcher)
public:
  explicit TWatcher(TComponent* AOwner) : TComponent(AOwner) { ++Live; }
  ~TWatcher() override { --Live; }
  TComponent* Watched = nullptr;
  std::vector<std::pair<TComponent*, TOperation>> Heard;
  // One counter serves TWatcher and the classes derived from it. It is static and keeps its value
  // between tests, so a test that checks it sets it to zero first.
  static inline int Live = 0;

  // Keeps the pointer and asks C to tell this watcher when it is freed. A null C just drops the
  // pointer. The registration with an earlier component is not withdrawn here, so its end can
  // still be heard.
  void Watch(TComponent* C)
  {
    Watched = C;
    if (C)
      C->FreeNotification(this);
  }

protected:
  // Every event goes into Heard, but Watched is cleared just for the removal of that very
  // component. The pointers kept in Heard can outlive what they point to, so tests may compare
  // them as addresses but must not follow them.
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    Heard.emplace_back(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched)
      Watched = nullptr;
  }
};

// Four watchers are made: Form, Panel, one inside Panel and one more inside Form. Form counts its
// direct components, hence 2. Freeing Panel ends two watchers, which leaves Form and its other
// one; freeing Form ends both.
TEST(Component, OwnerFreesWhatItOwns)
{
  TWatcher::Live = 0;
  auto* Form = new TWatcher(nullptr);
  auto* Panel = new TWatcher(Form);
  new TWatcher(Panel);
  new TWatcher(Form);
  EXPECT_EQ(TWatcher::Live, 4);
  EXPECT_EQ(Form->ComponentCount(), 2);
  EXPECT_EQ(Panel->Owner(), Form);
  delete Panel;   // leaves its owner and takes its own component with it
  EXPECT_EQ(TWatcher::Live, 2);
  EXPECT_EQ(Form->ComponentCount(), 1);
  delete Form;
  EXPECT_EQ(TWatcher::Live, 0);
}

TEST(Component, NamesAreCheckedAndUniqueWithinTheOwner)
{
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  A->SetName(QStringLiteral("Button1"));
  struct Case {
    const char* Name;
    const char* Message;
  };
  const Case Cases[] = {
    {"1Button", "'1Button' is not a valid component name"},
    {"Button 2", "'Button 2' is not a valid component name"},
    {"Кнопка", "'Кнопка' is not a valid component name"},
    {"button1", "A component named button1 already exists"},
  };
  // B must still have an empty name after each refusal, so a failed SetName changes nothing and
  // the rows do not affect each other. The last row differs from A's name in case alone, which
  // shows that uniqueness ignores case.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      B->SetName(QString::fromUtf8(C.Name));
      FAIL() << "no exception";
    } catch (const EComponentError& E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
    }
    EXPECT_EQ(B->Name(), QString());
  }
  B->SetName(QStringLiteral("_Button2"));
  A->SetName(QStringLiteral("BUTTON1"));   // renaming itself in another case is allowed
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("button1")), A);
  EXPECT_EQ(Owner.FindComponent(QStringLiteral("_button2")), B);
  EXPECT_EQ(Owner.FindComponent(QString()), nullptr);
  auto* C = new TComponent(nullptr);
  C->SetName(QStringLiteral("Button1"));
  EXPECT_THROW(Owner.InsertComponent(C), EComponentError);
  EXPECT_EQ(C->Owner(), nullptr);
  delete C;
}

// Grid and Source have different owners, so Grid hears of Source's end through its
// FreeNotification registration. The second half withdraws that registration and clears Heard
// before the delete, so an entry found afterwards would have come from the delete itself.
TEST(Component, FreeNotificationAcrossOwners)
{
  auto* FormA = new TComponent(nullptr);
  auto* FormB = new TComponent(nullptr);
  auto* Grid = new TWatcher(FormA);
  auto* Source = new TWatcher(FormB);
  Grid->Watch(Source);
  delete FormB;   // frees Source: Grid hears of it and drops the pointer
  EXPECT_EQ(Grid->Watched, nullptr);
  ASSERT_FALSE(Grid->Heard.empty());
  EXPECT_EQ(Grid->Heard.back().second, opRemove);

  auto* Other = new TWatcher(nullptr);
  Grid->Watch(Other);
  Other->RemoveFreeNotification(Grid);
  Grid->Heard.clear();
  delete Other;   // no longer registered: nothing heard
  EXPECT_TRUE(Grid->Heard.empty());
  delete FormA;
}

// A listener or the owner whose cleanup raises when it hears of a
// component's end: the component is freed all the same, every other
// listener hears of it, the owner lets go of it, and the error is reported.
TEST(Component, ACleanupThatRaisesOnAFreeIsReportedAndTheOthersHear)
{
  class TRaising : public TWatcher {
  public:
    using TWatcher::TWatcher;
  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
      TWatcher::Notification(AComponent, Operation);
      if (Operation == opRemove)
        throw Exception(QStringLiteral("cleanup failed"));
    }
  };
  // In the first pass Source has no owner and Raising is registered with it, between First and
  // Last. In the second Source belongs to Owner, which hears as the owner without registering, and
  // Raising is left out. Either way exactly one handler throws, so exactly one report is expected.
  for (const bool ByOwner : {false, true}) {
    SCOPED_TRACE(ByOwner ? "the owner raises" : "a listener raises");
    testsupport::TReportedErrors Reported;
    auto* Owner = new TRaising(nullptr);
    auto* Source = new TWatcher(ByOwner ? Owner : nullptr);
    auto* First = new TWatcher(nullptr);
    auto* Raising = new TRaising(nullptr);
    auto* Last = new TWatcher(nullptr);
    First->Watch(Source);
    if (!ByOwner)
      Raising->Watch(Source);
    Last->Watch(Source);
    delete Source;
    for (TWatcher* W : {First, Last}) {
      ASSERT_FALSE(W->Heard.empty());
      EXPECT_EQ(W->Heard.back(), std::make_pair(static_cast<TComponent*>(Source), opRemove));
    }
    EXPECT_EQ((ByOwner ? Owner : Raising)->Heard.back(), std::make_pair(static_cast<TComponent*>(Source), opRemove));
    EXPECT_EQ(Owner->ComponentCount(), 0);
    EXPECT_EQ(Reported.Texts(), std::vector<String>{QStringLiteral("cleanup failed")});
    delete First;
    delete Raising;
    delete Last;
    delete Owner;
  }
}

TEST(Component, OwnedComponentsHearOfEachOther)
{
  TComponent Form(nullptr);
  auto* Grid = new TWatcher(&Form);
  auto* Source = new TWatcher(&Form);
  Grid->Watched = Source;   // same owner: no FreeNotification needed
  delete Source;
  EXPECT_EQ(Grid->Watched, nullptr);
  auto* Late = new TComponent(&Form);
  ASSERT_FALSE(Grid->Heard.empty());
  EXPECT_EQ(Grid->Heard.back().first, Late);
  EXPECT_EQ(Grid->Heard.back().second, opInsert);
}

// Counts how often each watcher heard of a component's end, and whether a
// watcher was freed still pointing to a component already gone.
struct TEndLog {
  // Addresses of the TLoggedWatcher objects that are alive. A lookup compares addresses alone, so
  // a pointer to a freed component can be tested against the set without being followed.
  static inline std::set<const TComponent*> Alive;
  static inline int Dangling = 0;
};

class TLoggedWatcher : public TWatcher {
  VELMORA_CLASS(TLoggedWatcher)
public:
  explicit TLoggedWatcher(TComponent* AOwner) : TWatcher(AOwner) { TEndLog::Alive.insert(this); }
  // This body runs before the base destructors, so a component leaves Alive as its destruction
  // begins. A watcher whose Watched is still set, but no longer in Alive, was not told in time and
  // counts as dangling.
  ~TLoggedWatcher() override
  {
    TEndLog::Alive.erase(this);
    if (Watched && !TEndLog::Alive.contains(Watched))
      ++TEndLog::Dangling;
  }
  int RemovesHeardOf(const TComponent* C) const
  {
    return int(std::count_if(Heard.begin(), Heard.end(),
                             [C](const auto& H) { return H.first == C && H.second == opRemove; }));
  }
};

// Both siblings watch each other, so whichever goes first must be forgotten by the other before
// that one's destructor looks at Watched. Alive must be empty at the end, which shows that Form
// freed both.
TEST(Component, NamedSiblingIsForgottenWhenTheOwnerFreesIt)
{
  // Either order of creation: the owner frees the newest first.
  for (const bool WatcherFirst : {true, false}) {
    SCOPED_TRACE(WatcherFirst ? "watcher made first" : "watched made first");
    TEndLog::Dangling = 0;
    auto* Form = new TComponent(nullptr);
    TLoggedWatcher* Watcher = nullptr;
    TLoggedWatcher* Watched = nullptr;
    if (WatcherFirst) {
      Watcher = new TLoggedWatcher(Form);
      Watched = new TLoggedWatcher(Form);
    } else {
      Watched = new TLoggedWatcher(Form);
      Watcher = new TLoggedWatcher(Form);
    }
    Watcher->Watch(Watched);
    Watched->Watch(Watcher);
    delete Form;
    EXPECT_EQ(TEndLog::Dangling, 0);
    EXPECT_TRUE(TEndLog::Alive.empty());
  }
}

// Watcher can hear of Watched in two ways, as a component of the same owner and through its own
// registration, while Nested sits one level down inside Panel. The count of 1 shows that the two
// ways do not add up to a double call.
TEST(Component, NamedSiblingHearsOfItsEndOnce)
{
  TComponent Form(nullptr);
  auto* Panel = new TComponent(&Form);
  auto* Watcher = new TLoggedWatcher(&Form);
  auto* Nested = new TLoggedWatcher(Panel);
  auto* Watched = new TLoggedWatcher(&Form);
  Watcher->Watch(Watched);
  Nested->Watch(Watched);
  delete Watched;   // freed on its own: the owner tells its components
  EXPECT_EQ(Watcher->Watched, nullptr);
  EXPECT_EQ(Nested->Watched, nullptr);
  EXPECT_EQ(Watcher->RemovesHeardOf(Watched), 1);
  EXPECT_EQ(Nested->RemovesHeardOf(Watched), 1);

  // A component that named its own owner hears of it before going with it.
  TEndLog::Dangling = 0;
  // Child is owned by the component it watches. Freeing Watcher must clear Child's pointer before
  // Child is freed, otherwise Child's destructor finds Watcher gone from Alive and raises Dangling
  // to 1.
  auto* Child = new TLoggedWatcher(Watcher);
  Child->Watch(Watcher);
  delete Watcher;
  EXPECT_EQ(TEndLog::Dangling, 0);
}

TEST(Component, DesigningSpreadsToOwnedComponents)
{
  TComponent Form(nullptr);
  auto* A = new TComponent(&Form);
  Form.SetDesigning(true);
  EXPECT_TRUE(A->ComponentState().Contains(csDesigning));
  auto* B = new TComponent(&Form);
  EXPECT_TRUE(B->ComponentState().Contains(csDesigning));
}

class TItemX : public TCollectionItem {
  VELMORA_CLASS(TItemX)
public:
  using TCollectionItem::TCollectionItem;
  String Text() const { return FText; }
  void SetText(const String& V)
  {
    FText = V;
    Changed(false);
  }
  void Assign(TPersistent* Source) override
  {
    if (auto* I = dynamic_cast<TItemX*>(Source)) {
      // Going through SetText also reports the change to the collection; setting FText directly
      // would not.
      SetText(I->FText);
      return;
    }
    TCollectionItem::Assign(Source);
  }

private:
  String FText;
};

// Records both callbacks. In Update a null Item means that the collection as a whole changed; a
// non-null one names the one item that did.
class TItemsX : public TCollection {
public:
  TItemsX() : TCollection(TItemX::StaticClass()) {}
  std::vector<TCollectionItem*> Updates;
  std::vector<std::pair<TCollectionItem*, TCollectionNotification>> Notes;

protected:
  void Update(TCollectionItem* Item) override { Updates.push_back(Item); }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override
  {
    Notes.emplace_back(Item, Action);
    TCollection::Notify(Item, Action);
  }
};

TEST(Collection, UpdatesAreHeldBackInsideBeginEndUpdate)
{
  TItemsX Items;
  auto* A = static_cast<TItemX*>(Items.Add());
  EXPECT_EQ(Items.Updates, std::vector<TCollectionItem*>{nullptr});
  A->SetText(QStringLiteral("a"));
  EXPECT_EQ(Items.Updates.back(), A);   // one item changed
  Items.Updates.clear();
  Items.BeginUpdate();
  Items.Add();
  A->SetText(QStringLiteral("b"));
  // The inner pair must not release the held updates; that happens at the outer EndUpdate. The Add
  // and the text change then arrive as one Update with null.
  Items.BeginUpdate();
  Items.EndUpdate();
  EXPECT_TRUE(Items.Updates.empty());
  Items.EndUpdate();
  EXPECT_EQ(Items.Updates, std::vector<TCollectionItem*>{nullptr});
}

// Items that are not whole when they leave: one raises in its constructor
// after its base joined the collection, one does not leave in its own
// destructor.
class TFailingItemX : public TItemX {
  VELMORA_CLASS(TFailingItemX)
public:
  // The bases are complete when this throws, so C++ runs their destructors but not this class's.
  // During those the object is already just a TItemX or less, and its leaving must not reach the
  // collection's Notify under that class.
  explicit TFailingItemX(TCollection* C) : TItemX(C) { throw Exception(QStringLiteral("not made")); }
};

class TLingeringItemX : public TItemX {
  VELMORA_CLASS(TLingeringItemX)
public:
  using TItemX::TItemX;
};

// Notes the class each item is told as; refuses a new item when asked.
class TJudgingItemsX : public TCollection {
public:
  explicit TJudgingItemsX(TClass ItemClass) : TCollection(ItemClass) {}
  std::vector<TClass> Told;
  bool RefuseAdded = false;

protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override
  {
    if (Item && Action != cnAdded)
      Told.push_back(Item->ClassType());
    TCollection::Notify(Item, Action);
    if (Action == cnAdded && RefuseAdded)
      throw Exception(QStringLiteral("refused"));
  }
};

TEST(Collection, AnItemNotWholeLeavesWithoutBeingToldAsWhole)
{
  struct TCase {
    const char* Name;
    TClass ItemClass;
    bool RefuseAdded;
  };
  const TCase Cases[] = {
    {"constructor raises after joining", TFailingItemX::StaticClass(), false},
    {"destructor does not leave", TLingeringItemX::StaticClass(), false},
    {"the owner refuses the new item", TLingeringItemX::StaticClass(), true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TJudgingItemsX Items(Case.ItemClass);
    Items.RefuseAdded = Case.RefuseAdded;
    try {
      // In the middle row Add succeeds and the delete frees a whole item. In the other rows the
      // exception comes out of Add, so there is no pointer to delete.
      delete Items.Add();
    } catch (const Exception&) {
    }
    EXPECT_EQ(Items.Count(), 0);
    // Every item the owner was told of as leaving was still of its class.
    for (TClass C : Items.Told)
      EXPECT_EQ(C, Case.ItemClass);
  }
}

// The ids start at 0, so A, B and C get 0, 1 and 2. After SetIndex(0) the order is C, A, B;
// Delete(1) therefore removes A, and id 0 is no longer found while B keeps id 1.
TEST(Collection, ItemsKnowTheirPlaceAndIds)
{
  TItemsX Items;
  auto* A = Items.Add();
  auto* B = Items.Add();
  auto* C = Items.Add();
  EXPECT_EQ(C->ID(), 2);
  C->SetIndex(0);
  EXPECT_EQ(Items.Items(0), C);
  EXPECT_EQ(A->Index(), 1);
  Items.Delete(1);
  EXPECT_EQ(Items.Count(), 2);
  EXPECT_EQ(Items.FindItemID(1), B);
  EXPECT_EQ(Items.FindItemID(0), nullptr);
  EXPECT_EQ(Items.Add()->ID(), 3);   // ids are never reused
  delete B;                          // an item freed by itself leaves the collection
  EXPECT_EQ(Items.Count(), 2);
  EXPECT_THROW(Items.Items(5), EListError);
  // Delete(1) gives the one cnDeleting; the item freed by a plain delete leaves without one.
  const auto Deleting = std::count_if(Items.Notes.begin(), Items.Notes.end(),
                                      [](const auto& N) { return N.second == cnDeleting; });
  EXPECT_EQ(Deleting, 1);
}

TEST(Collection, AssignCopiesItems)
{
  TItemsX Source, Dest;
  static_cast<TItemX*>(Source.Add())->SetText(QStringLiteral("x"));
  static_cast<TItemX*>(Source.Add())->SetText(QStringLiteral("y"));
  // Dest starts with an item of its own, so a count of 2 after Assign shows that the old items are
  // replaced and not added to.
  Dest.Add();
  Dest.Assign(&Source);
  ASSERT_EQ(Dest.Count(), 2);
  EXPECT_EQ(static_cast<TItemX*>(Dest.Items(1))->Text(), QStringLiteral("y"));
  TStringList NotACollection;
  try {
    Dest.Assign(&NotACollection);
    FAIL();
  } catch (const EConvertError& E) {
    // TItemsX has no class macro, so the expected text takes the name from Dest.ClassName()
    // instead of spelling it out.
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot assign a TStringList to a TItemsX").replace(
                             QStringLiteral("TItemsX"), Dest.ClassName()));
  }
}

TEST(ClassRegistry, FindsClassesByNameAndKnowsTheirAncestry)
{
  RegisterRtlClasses();
  RegisterClassInfo<TWatcher, TComponent>("TWatcher");
  EXPECT_EQ(GetClass(QStringLiteral("twatcher")), TWatcher::StaticClass());
  EXPECT_EQ(GetClass(QStringLiteral("TNothing")), nullptr);
  try {
    FindClass(QStringLiteral("TNothing"));
    FAIL();
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Class TNothing not found"));
  }
  TWatcher W(nullptr);
  EXPECT_EQ(W.ClassName(), QStringLiteral("TWatcher"));
  EXPECT_TRUE(W.InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(W.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(W.InheritsFrom(TCollection::StaticClass()));
  EXPECT_TRUE(ClassInheritsFrom(TWatcher::StaticClass(), TPersistent::StaticClass()));
  TComponent* Made = GetClass(QStringLiteral("TWatcher"))->CreateComponent(nullptr);
  EXPECT_NE(dynamic_cast<TWatcher*>(Made), nullptr);
  delete Made;
  EXPECT_TRUE(IsPublishedProp(&W, QStringLiteral("Tag")));
  // Property names are matched without regard to case, so tag reaches Tag.
  SetOrdProp(&W, QStringLiteral("tag"), 42);
  EXPECT_EQ(W.Tag(), 42);
  EXPECT_THROW(GetOrdProp(&W, QStringLiteral("Nope")), EPropertyError);
}

} // namespace
