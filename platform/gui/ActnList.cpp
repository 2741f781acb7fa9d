// ActnList.cpp: actions and the links that keep their clients in step.
#include "platform/gui/ActnList.h"

#include "platform/gui/Forms.h"

#include <algorithm>

// Keeps an action and the clients bound to it in step, in both directions. A link's SetAction
// enters it in the action's FClients; the setters of TCustomAction walk that list to pass new
// values out, while Execute and Update on a link go in to the action, and on to the focused
// control when the action has no handler. The destructor counts on SetAction(nullptr) taking the
// link out of FClients: that is what makes its loop end.
TBasicAction::~TBasicAction()
{
  // The links outlive the action in their clients: they must forget it.
  while (!FClients.empty())
    FClients.back()->SetAction(nullptr);
}

namespace {

// The focused control, or the nearest of its parents, that takes actions.
template <class F>
bool OfferToFocusedControl(F&& Offer)
{
  if (!Screen)
    return false;
  // The walk goes outwards from the focus and stops at the first target that answers true; one
  // that answers false lets its parents try.
  for (TWinControl* C = Screen->ActiveControl(); C; C = C->Parent())
    if (auto* Target = dynamic_cast<IActionTarget*>(C))
      if (Offer(Target))
        return true;
  return false;
}

} // namespace

bool TBasicAction::Execute()
{
  // Once a handler is assigned the focused control is not asked, and the answer is true whatever
  // the handler did.
  if (!OnExecute)
    return OfferToFocusedControl([this](IActionTarget* T) { return T->ExecuteAction(this); });
  RaiseEvent(EventHoldsOf(this), OnExecute, this);
  return true;
}

bool TBasicAction::Update()
{
  if (!OnUpdate)
    return OfferToFocusedControl([this](IActionTarget* T) { return T->UpdateAction(this); });
  RaiseEvent(EventHoldsOf(this), OnUpdate, this);
  return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Link) { FClients.push_back(Link); }

void TBasicAction::UnRegisterChanges(TBasicActionLink* Link)
{
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Link), FClients.end());
}

// Each setter passes the new value to the clients whose value is linked (the
// others keep their own).
template <class V, class F>
static void Propagate(std::vector<TBasicActionLink*>& Clients, F Setter, const V& Value)
{
  // A client's setter may bind or unbind links, which changes FClients, so the loop runs over a
  // copy to keep its iterators valid.
  const std::vector<TBasicActionLink*> Copy = Clients;
  for (TBasicActionLink* L : Copy)
    if (auto* A = dynamic_cast<TActionLink*>(L))
      Setter(A, Value);
}

// Clients get the value before the field does, so one that reads the action back meanwhile still
// sees the old value. With FEnabled true, SetEnabled(false) reaches the links whose
// IsEnabledLinked() holds, then stores false; a second SetEnabled(false) stops at the comparison.
#define VELMORA_ACTION_SETTER(Name, Type, Field, Linked)                                           \
  void TCustomAction::Set##Name(Type Value)                                                        \
  {                                                                                                \
    if (Value == Field)                                                                            \
      return;                                                                                      \
    Propagate(FClients, [](TActionLink* A, Type V) { if (A->Linked()) A->Set##Name(V); }, Value); \
    Field = Value;                                                                                 \
  }

VELMORA_ACTION_SETTER(Caption, const String&, FCaption, IsCaptionLinked)
VELMORA_ACTION_SETTER(Checked, bool, FChecked, IsCheckedLinked)
VELMORA_ACTION_SETTER(Enabled, bool, FEnabled, IsEnabledLinked)
VELMORA_ACTION_SETTER(Hint, const String&, FHint, IsHintLinked)
VELMORA_ACTION_SETTER(ShortCut, TShortCut, FShortCut, IsShortCutLinked)
VELMORA_ACTION_SETTER(Visible, bool, FVisible, IsVisibleLinked)
#undef VELMORA_ACTION_SETTER

TBasicActionLink::~TBasicActionLink() { SetAction(nullptr); }

void TBasicActionLink::SetAction(TBasicAction* Value)
{
  if (Value == FAction)
    return;
  // The old action must drop the link before FAction is overwritten, or it would keep a pointer
  // that nothing removes.
  if (FAction)
    FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction)
    FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent)
{
  if (!FAction)
    return false;
  // The component is set for the time of Execute and cleared on both ways out, so an exception
  // from a handler does not leave it behind.
  FAction->SetActionComponent(AComponent);
  try {
    const bool Done = FAction->Execute();
    FAction->SetActionComponent(nullptr);
    return Done;
  } catch (...) {
    FAction->SetActionComponent(nullptr);
    throw;
  }
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change()
{
  RaiseEvent(EventHoldsOf(FAction), OnChange, FAction);
}

void RegisterActnListClasses()
{
  RegisterClassInfo<TBasicAction, TComponent>("TBasicAction")
    .Event("OnExecute", &TBasicAction::OnExecute)
    .Event("OnUpdate", &TBasicAction::OnUpdate);
  RegisterClassInfo<TCustomAction, TBasicAction>("TCustomAction");
  // The last arguments match the initial values of the fields in TCustomAction.
  RegisterClassInfo<TAction, TCustomAction>("TAction")
    .Property("Caption", &TAction::Caption, &TAction::SetCaption)
    .Property("Checked", &TAction::Checked, &TAction::SetChecked, false)
    .Property("Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
    .Property("Hint", &TAction::Hint, &TAction::SetHint)
    .Property("ShortCut", &TAction::ShortCut, &TAction::SetShortCut, TShortCut(0))
    .Property("Visible", &TAction::Visible, &TAction::SetVisible, true);
  // The edit classes add no behaviour: the class itself tells an IActionTarget which command is
  // wanted.
  RegisterClassInfo<TEditAction, TAction>("TEditAction");
  RegisterClassInfo<TEditCut, TEditAction>("TEditCut");
  RegisterClassInfo<TEditCopy, TEditAction>("TEditCopy");
  RegisterClassInfo<TEditPaste, TEditAction>("TEditPaste");
  RegisterClassInfo<TEditSelectAll, TEditAction>("TEditSelectAll");
  RegisterClassInfo<TEditDelete, TEditAction>("TEditDelete");
}
