// Menus.cpp: menu items over QAction, the menu bar and popup menus.
#include "platform/gui/Menus.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>

// Keeps menus as trees of items and shows them through Qt. A menu holds a root item that is never
// shown itself and points back to the menu; an item finds its menu by climbing to that root.
// MakeAction and FillMenu turn items into QActions, and FActions lists an item's living ones so
// that a changed caption or tick is put into them directly. A change to the tree calls the menu's
// MenuChanged, where the main menu rebuilds its bar, while a popup menu builds a fresh QMenu each
// time it is shown.
TShortCut ShortCut(Word Key, TShiftState Shift)
{
  TShortCut S = Key;
  if (Shift.Contains(ssShift)) S |= scShift;
  if (Shift.Contains(ssCtrl)) S |= scCtrl;
  if (Shift.Contains(ssAlt)) S |= scAlt;
  return S;
}

static QKeySequence ToKeySequence(TShortCut S)
{
  if (S == 0)
    return QKeySequence();
  // The low byte is the virtual key; the modifier bits are read separately below.
  int Key = VirtualKeyToQtKey(Word(S & 0xFF));
  // A key with no Qt counterpart gives no shortcut at all, rather than one made of modifiers
  // alone.
  if (Key == 0)
    return QKeySequence();
  int Mods = 0;
  if (S & scShift) Mods |= Qt::SHIFT;
  if (S & scCtrl) Mods |= Qt::CTRL;
  if (S & scAlt) Mods |= Qt::ALT;
  return QKeySequence(Key | Mods);
}

String ShortCutToText(TShortCut S) { return ToKeySequence(S).toString(QKeySequence::NativeText); }

// Every menu callback goes through here: exceptions go to the application.
static void GuardedClick(TMenuItem* Item)
{
  // Qt does not support exceptions leaving a slot or an event handler, so none may pass this
  // point.
  try {
    Item->Click();
  } catch (...) {
    Application->HandleException(Item);
  }
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
  // Each action's destroyed() handler erases it from FActions: take the list
  // first and cut the handlers, so nothing erases from it while it is walked.
  std::vector<QAction*> Actions;
  Actions.swap(FActions);
  for (QAction* A : Actions) {
    A->disconnect();
    delete A;
  }
  while (!FItems.empty()) {
    TMenuItem* I = FItems.back();
    FItems.pop_back();
    // The link is cut before the delete, so that the child's destructor does not call Remove on a
    // parent that is itself being destroyed. Children with an Owner are only unlinked and left to
    // it.
    I->FParent = nullptr;
    if (!I->Owner())
      delete I;
  }
  // The menu rebuilt on the change runs its owner's handlers.
  if (FParent)
    RunReportingErrors(this, [this] { FParent->Remove(this); });
}

// A line's caption "-" only marks it: the toolkit's separator would draw
// any text it has beside the line.
void TMenuItem::UpdateAction(QAction* A) const
{
  A->setText(IsLine() ? String() : FCaption);
  A->setEnabled(FEnabled);
  A->setVisible(FVisible);
  // Qt lets only checkable actions be checked, so this comes before setChecked. Radio items are
  // checkable even while off.
  A->setCheckable(FChecked || FRadioItem);
  A->setChecked(FChecked);
  A->setShortcut(ToKeySequence(FShortCut));
  A->setSeparator(IsLine());
}

void TMenuItem::Changed()
{
  for (QAction* A : FActions)
    UpdateAction(A);
  // An item with children is shown as a submenu, which FillMenu makes without an entry in
  // FActions. The loop above cannot reach it, so the menu has to be rebuilt.
  if (TMenu* M = GetParentMenu(); M && !FItems.empty())
    M->MenuChanged();
}

void TMenuItem::SetCaption(const String& Value)
{
  if (Value == FCaption)
    return;
  FCaption = Value;
  Changed();
}

void TMenuItem::SetChecked(bool Value)
{
  if (Value == FChecked)
    return;
  FChecked = Value;
  // Checking one radio item turns off those with the same group index under the same parent. The
  // field is written directly, and each sibling then updates its own actions.
  if (Value && FRadioItem && FParent)
    for (TMenuItem* S : FParent->FItems)
      if (S != this && S->FRadioItem && S->FGroupIndex == FGroupIndex && S->FChecked) {
        S->FChecked = false;
        S->Changed();
      }
  Changed();
}

void TMenuItem::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  Changed();
}

void TMenuItem::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut Value)
{
  FShortCut = Value;
  Changed();
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(Integer Index, TMenuItem* Item)
{
  // An item stands in one place at most: it must be removed from its parent before it is inserted
  // elsewhere.
  if (Item->FParent)
    throw EMenuError(QStringLiteral("Menu inserted twice"));
  // An Index equal to Count() is allowed and appends.
  if (Index < 0 || Index > Count())
    throw EMenuError(QStringLiteral("Menu index out of range"));
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  // A branch not yet attached to a menu finds none here and is shown once its top item is
  // inserted.
  if (TMenu* M = GetParentMenu())
    M->MenuChanged();
}

// Only unlinks: the item lives on and whoever holds it must free it. An item that is not a child
// is ignored.
void TMenuItem::Remove(TMenuItem* Item)
{
  const Integer I = IndexOf(Item);
  if (I < 0)
    return;
  FItems.erase(FItems.begin() + I);
  Item->FParent = nullptr;
  if (TMenu* M = GetParentMenu())
    M->MenuChanged();
}

// Takes the item out through Remove and does not free it, whereas Clear does.
void TMenuItem::Delete(Integer Index)
{
  if (Index < 0 || Index >= Count())
    throw EMenuError(QStringLiteral("Menu index out of range"));
  Remove(FItems[std::size_t(Index)]);
}

void TMenuItem::Clear()
{
  while (!FItems.empty()) {
    TMenuItem* I = FItems.back();
    // Removed before the delete, so the destructor finds no parent to leave. Unlike the destructor
    // of the parent, this frees items that have an Owner too.
    Remove(I);
    delete I;
  }
}

Integer TMenuItem::IndexOf(TMenuItem* Item) const
{
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : Integer(It - FItems.begin());
}

// FMenu is set on a menu's root item, so the climb ends with null for a branch that is not
// attached.
TMenu* TMenuItem::GetParentMenu() const
{
  const TMenuItem* I = this;
  while (I->FParent)
    I = I->FParent;
  return I->FMenu;
}

// Looks at direct children only and returns the first match. Ampersands and case are ignored on
// both sides, so "open" finds "&Open".
TMenuItem* TMenuItem::Find(const String& ACaption) const
{
  for (TMenuItem* I : FItems) {
    String C = I->FCaption;
    C.remove(QLatin1Char('&'));
    String W = ACaption;
    W.remove(QLatin1Char('&'));
    if (C.compare(W, Qt::CaseInsensitive) == 0)
      return I;
  }
  return nullptr;
}

void TMenuItem::Click()
{
  if (!FEnabled)
    return;
  // Ticked before the event, so that the OnClick handler sees the new state.
  if (FAutoCheck)
    SetChecked(!FChecked);
  RaiseEvent(EventHoldsOf(this), OnClick, this);
}

TComponent* TMenuItem::GetParentComponent() const
{
  // A top-level item names the menu as its parent and hides the root item in between;
  // SetParentComponent does the reverse.
  if (FParent && FParent->FMenu)
    return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value)
{
  // Insert throws for an item that still has a parent, so the old link goes first. A Value that is
  // neither a menu nor an item leaves it unattached.
  if (FParent)
    FParent->Remove(this);
  if (auto* M = dynamic_cast<TMenu*>(Value))
    M->Items()->Add(this);
  else if (auto* I = dynamic_cast<TMenuItem*>(Value))
    I->Add(this);
}

void TMenuItem::ReadState(TReader& Reader)
{
  // An item already placed in a tree keeps its place.
  if (Reader.Parent() && !FParent)
    SetParentComponent(Reader.Parent());
  inherited::ReadState(Reader);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  for (TMenuItem* I : FItems)
    if (I->Owner() == Root)
      Proc(I);
}

// The QAction property under which MakeAction stores the item's address, for TKeepOpenFilter to
// read back.
static const char* const MenuItemProperty = "velmoraMenuItem";

namespace {

// Clicks on items that keep their menu open run the item and are eaten, so
// the menu neither closes nor runs the item a second time.
class TKeepOpenFilter : public QObject {
public:
  explicit TKeepOpenFilter(QMenu* Menu) : QObject(Menu), FMenu(Menu) {}

  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Watched != FMenu)
      return false;
    QAction* A = nullptr;
    // The release is caught, not the press, because that is when QMenu triggers an action.
    if (Event->type() == QEvent::MouseButtonRelease) {
      auto* M = static_cast<QMouseEvent*>(Event);
      if (M->button() == Qt::LeftButton)
        A = FMenu->actionAt(M->position().toPoint());
    } else if (Event->type() == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        A = FMenu->activeAction();
    }
    // Disabled entries and those that open a submenu are left to Qt.
    if (!A || !A->isEnabled() || A->menu())
      return false;
    auto* Item = reinterpret_cast<TMenuItem*>(A->property(MenuItemProperty).value<quintptr>());
    if (!Item || !Item->KeepsMenuOpenOnClick())
      return false;
    GuardedClick(Item);
    // The item stays highlighted, so Enter ticks it again.
    if (FMenu->actions().contains(A))
      FMenu->setActiveAction(A);
    FMenu->update();
    return true;
  }

private:
  QMenu* FMenu;
};

} // namespace

QAction* TMenuItem::MakeAction(QObject* Parent)
{
  auto* A = new QAction(Parent);
  // The actions die with the item, so the address stays good while A lives.
  A->setProperty(MenuItemProperty, QVariant::fromValue(quintptr(this)));
  FActions.push_back(A);
  // Qt deletes the action along with its Parent. Without this handler FActions would keep a dead
  // pointer, and the next UpdateAction would use it.
  QObject::connect(A, &QObject::destroyed, [this, A] {
    FActions.erase(std::remove(FActions.begin(), FActions.end(), A), FActions.end());
  });
  UpdateAction(A);
  QObject::connect(A, &QAction::triggered, [this] { GuardedClick(this); });
  return A;
}

void TMenuItem::FillMenu(QMenu* Menu)
{
  static const char* const FilterProperty = "velmoraKeepOpenFilter";
  // The mark on the menu keeps a second filter from being installed when the same menu is filled
  // again.
  if (!Menu->property(FilterProperty).toBool()) {
    Menu->installEventFilter(new TKeepOpenFilter(Menu));
    Menu->setProperty(FilterProperty, true);
  }
  for (TMenuItem* I : FItems) {
    if (I->IsLine()) {
      QAction* Sep = I->MakeAction(Menu);
      Menu->addAction(Sep);
      continue;
    }
    if (I->Count() > 0) {
      // The submenu takes its caption and state once, here; later changes reach it by a rebuild
      // from Changed.
      QMenu* Sub = Menu->addMenu(I->FCaption);
      Sub->setEnabled(I->FEnabled);
      Sub->menuAction()->setVisible(I->FVisible);
      // The recursion also gives the submenu a filter of its own, as each filter watches a single
      // menu.
      I->FillMenu(Sub);
    } else {
      Menu->addAction(I->MakeAction(Menu));
    }
  }
}

// ---------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr))
{
  // This back pointer is what GetParentMenu finds at the top of the tree.
  FItems->FMenu = this;
}

TMenu::~TMenu()
{
  // Items owned by the form go with the form; unhook them from the tree.
  FItems.reset();
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

bool TMenu::IsShortCut(TShortCut ShortCut)
{
  std::function<TMenuItem*(TMenuItem*)> FindIn = [&](TMenuItem* Parent) -> TMenuItem* {
    for (Integer I = 0; I < Parent->Count(); ++I) {
      TMenuItem* Item = Parent->Items(I);
      // A disabled or hidden item is passed over, but its children are still searched. The first
      // match in depth-first order wins.
      if (Item->ShortCut() == ShortCut && Item->Enabled() && Item->Visible())
        return Item;
      if (TMenuItem* Sub = FindIn(Item))
        return Sub;
    }
    return nullptr;
  };
  // Zero means no shortcut and would otherwise match the first item without one.
  TMenuItem* Item = ShortCut ? FindIn(FItems.get()) : nullptr;
  if (Item)
    Item->Click();
  return Item != nullptr;
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
TMainMenu::~TMainMenu()
{
  // The bar belongs to the form's window, which may outlive the menu.
  if (FBar) {
    // Cuts the destroyed() handler, which would write to FBar after this object is gone.
    FForgetBar();
    FBar->clear();
  }
}

QMenuBar* TMainMenu::CreateMenuBar()
{
  if (!FBar) {
    FBar = new QMenuBar;
    // When the window deletes the bar, FBar goes back to null, so MenuChanged does nothing and the
    // next call here makes a new bar.
    const QMetaObject::Connection Watch = QObject::connect(FBar, &QObject::destroyed, [this] { FBar = nullptr; });
    FForgetBar = [Watch] { QObject::disconnect(Watch); };
  }
  MenuChanged();
  return FBar;
}

void TMainMenu::MenuChanged()
{
  if (!FBar)
    return;
  // The bar is rebuilt from nothing on each change, so menus and actions taken from it earlier
  // must not be kept.
  FBar->clear();
  TMenuItem* Root = Items();
  for (Integer I = 0; I < Root->Count(); ++I) {
    TMenuItem* Item = Root->Items(I);
    if (Item->Count() > 0) {
      QMenu* M = FBar->addMenu(Item->Caption());
      M->setEnabled(Item->Enabled());
      M->menuAction()->setVisible(Item->Visible());
      Item->FillMenu(M);
    } else {
      // A top-level item without children becomes a plain entry that is clicked directly.
      FBar->addAction(Item->MakeAction(FBar));
    }
  }
}

namespace {
std::function<TMenuItem*(TPopupMenu*)>& PopupHook()
{
  // One hook serves all popup menus; as a local static it is built on first use, whatever the
  // order of start-up.
  static std::function<TMenuItem*(TPopupMenu*)> H;
  return H;
}
} // namespace

void TPopupMenu::SetPopupHook(std::function<TMenuItem*(TPopupMenu*)> Hook) { PopupHook() = std::move(Hook); }

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(Integer X, Integer Y)
{
  // Raised before the menu is built, so the handler can still change the items. A false answer
  // means nothing is shown.
  if (!RaiseEvent(EventHoldsOf(this), OnPopup, this))
    return;
  // A hook takes the place of the display: the item it returns is clicked, and null means none was
  // chosen.
  if (PopupHook()) {
    if (TMenuItem* Item = PopupHook()(this))
      Item->Click();
    return;
  }
  // exec blocks until the menu closes. The actions die with this local menu and leave their items'
  // FActions through the destroyed() handlers.
  QMenu Menu;
  Items()->FillMenu(&Menu);
  Menu.exec(QPoint(X, Y));
}

void RegisterMenusClasses()
{
  RegisterEnum<TPopupAlignment>("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
  RegisterClassInfo<TMenuItem, TComponent>("TMenuItem")
    .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
    .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
    .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
    .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
    .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, Byte(0))
    .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
    .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
    .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
    .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, TShortCut(0))
    .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
    .Event("OnClick", &TMenuItem::OnClick);
  RegisterClassInfo<TMenu, TComponent>("TMenu");
  RegisterClassInfo<TMainMenu, TMenu>("TMainMenu")
    .Property("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge, false);
  RegisterClassInfo<TPopupMenu, TMenu>("TPopupMenu")
    .Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, paLeft)
    .Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
    .Event("OnPopup", &TPopupMenu::OnPopup);
}
