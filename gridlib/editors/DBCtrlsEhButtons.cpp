// DBCtrlsEhButtons.cpp: the editor's edit buttons (layout in the buttons box,
// the order of events on press and click, drop-down menus, the default
// actions), the dropped-down state, and the MRU list under the editor.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/editors/MemoEditFormsEh.h"
#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/HeldObjects.h"

namespace {

// The default action serves the first pair of styles on the click with a text window, and the
// second pair on the press with a drop-down form. Other styles get nothing from it.
bool IsTextEditStyle(TEditButtonStyleEh Style) { return Style == ebsEllipsisEh || Style == ebsGlyphEh; }
bool IsDropDownStyle(TEditButtonStyleEh Style) { return Style == ebsDropDownEh || Style == ebsAltDropDownEh; }

} // namespace

// Hands out a reference, so a program can put its own procedure in place for all editors at once.
// An empty procedure switches the default action off, as the callers test it first.
TDBEditEhDefaultButtonActionProc& DBEditEhDefaultButtonActionProc()
{
  static TDBEditEhDefaultButtonActionProc Proc = DBEditEhDefaultButtonAction;
  return Proc;
}

// Can be replaced in the same way. A null class leaves the editors without a default drop-down
// form.
TClass& DBEditEhMemoEditFormClass()
{
  static TClass FormClass = TMemoEditWinEh::StaticClass();
  return FormClass;
}

// Runs up to twice for one mouse click: with IsDown true from DefaultEditButtonDown and false from
// DefaultEditButtonClick. Drop-down styles act on the press and text styles on the release, so
// each call serves one pair and leaves Handled alone for the other.
void DBEditEhDefaultButtonAction(TCustomDBEditEh* EditControl, TEditButtonEh* EditButton,
                                 TEditButtonControlEh* EditButtonControl, bool& Handled, bool IsDown)
{
  if (IsDown && IsDropDownStyle(EditButton->Style())) {
    // The parameters belong to the button and are filled anew at each press, so they follow a
    // changed field or data link. The procedures below keep the bare EditControl pointer, so the
    // editor must outlive them.
    TDropDownFormCallParamsEh* Params = EditButton->DropDownFormParams();
    Params->FEditButton = EditButton;
    Params->FEditButtonControl = EditButtonControl;
    Params->FEditControl = EditControl;
    Params->FDataLink = EditControl->DataLink();
    Params->FField = EditControl->Field();
    Params->FOnCloseDropDownFormProc = [EditControl](TControl* C, TEditButtonEh* B, bool Accept, TCustomForm* Form,
                                                     TDynVarsEh* DynParams) {
      // Lets go of all the button controls in the box rather than looking for the one that opened
      // the form. The box is tested because an editor may not have one yet.
      if (EditControl->ButtonsBox())
        for (const TEditButtonControlLineRec& Entry : EditControl->ButtonsBox()->BtnCtlList())
          if (Entry.EditButtonControl)
            Entry.EditButtonControl->SetAlwaysDown(false);
      if (EditControl->OnCloseDropDownForm)
        RaiseEvent(EditControl, EditControl->OnCloseDropDownForm, C, B, Accept, Form, DynParams);
    };
    Params->FOnOpenDropDownFormProc = [EditControl](TControl* C, TEditButtonEh* B, TCustomForm*& Form,
                                                    TDynVarsEh* DynParams) {
      EditControl->DoOpenDropDownForm(C, B, Form, DynParams);
    };
    Params->FOnSetVarValueProc = [EditControl](const Variant& V) { EditControl->SetValueFromDropDownForm(V); };
    Params->FOnGetVarValueProc = [EditControl](Variant& V) { V = EditControl->GetValueForDropDownForm(); };
    Params->FOnGetActualDropDownFormProc = [EditControl](TCustomForm*& Form, bool& FreeFormOnClose) {
      Form = EditControl->GetDefaultDropDownForm(FreeFormOnClose);
    };
    // The call parameters show the form after this, and their own test sees
    // only the field.
    Params->OnCheckDataIsReadOnly = [EditControl](bool& RO) {
      // Can only add a refusal: a field already found read-only stays so, whatever the editor
      // says.
      RO = RO || EditControl->RefusesChange();
    };
    // Must come last, since the form is shown from here and needs the procedures set above.
    Params->CheckShowDropDownForm(Handled);
    return;
  }
  if (IsDown || !IsTextEditStyle(EditButton->Style()))
    return;
  const TEditMemoTextProcEh& Edit = EditMemoTextProcEh();
  if (!Edit)
    return;
  // Asked before the window opens, so the window and the test after it go by the same answer.
  const bool ReadOnly = EditControl->RefusesChange();
  String Text = EditControl->Text();
  TRect Where;
  GetControlScreenRectEh(EditControl, Where);
  // The window works on a local copy of the text, so a cancelled or read-only edit leaves the
  // editor as it was.
  if (Edit(Text, Where, ReadOnly) && !ReadOnly)
    EditControl->SetText(Text);
  // Set after a cancelled edit too, since the window was shown; the click then does nothing
  // further in EditButtonClick.
  Handled = true;
}

// ---------------------------------------------------------------------------
// Buttons and their layout.

TEditButtonEh* TCustomDBEditEh::CreateEditButton() { return new TEditButtonEh(this); }

void TCustomDBEditEh::RemakeEditButton()
{
  // The handlers sit on the button object, so the new one has none until InitEditButtons runs. The
  // box's first entry still points at the old button until UpdateEditButtons replaces it.
  FEditButton.reset(CreateEditButton());
  InitEditButtons();
  if (HandleAllocated())
    UpdateEditButtons();
}

TEditButtonsEh* TCustomDBEditEh::CreateEditButtons()
{
  return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass());
}

void TCustomDBEditEh::InitEditButtons()
{
  // Any change of a button leads to a full layout, but only once the editor has a window; before
  // that there is nothing to place.
  const auto Relayout = [this](TObject*) {
    if (HandleAllocated())
      UpdateEditButtons();
  };
  FEditButton->OnChanged = Relayout;
  FEditButtons->OnChanged = Relayout;
  const auto RefChanged = [this](TObject*, TComponent* Ref) {
    // Asks to be told when the component a button refers to is destroyed, so that the editor need
    // not hold on to a dead pointer.
    if (Ref)
      Ref->FreeNotification(this);
    Invalidate();
  };
  FEditButton->OnRefComponentChanged = RefChanged;
  FEditButtons->OnRefComponentChanged = RefChanged;
  // The MRU list keeps the items and settings, while the editor owns the window that shows them.
  // Code that wants the list open or closed calls FMRUList, and these handlers bring the request
  // back to the editor.
  FMRUList->OnSetDropDown = [this](TObject*) { MRUListDropDown(); };
  FMRUList->OnSetCloseUp = [this](TObject*, bool Accept) { MRUListCloseUp(Accept); };
  FMRUList->OnFillAutogenItems = [this](TMRUListEh* Sender, TStrings* Items) { MRUListFillAutogenItems(Sender, Items); };
  FMRUList->OwnerFilterItem = [this](const String& AText, bool& Accept) { FilterMRUItem(AText, Accept); };
}

void TCustomDBEditEh::CreateEditButtonControl(TEditButtonControlEh*& Control) { Control = NewEditButtonControlEh(this); }

// The editor is both the box's parent and the receiver of its events, so the pointer the box keeps
// stays good.
void TCustomDBEditEh::CreateButtonsBox() { FButtonsBox = CreateEditButtonsBoxEh(this, this); }

// Makes the box match the editor's buttons and gives it its place. It can be called again at any
// time: the box is created on the first call and reused afterwards.
void TCustomDBEditEh::UpdateEditButtons()
{
  if (!FButtonsBox)
    CreateButtonsBox();
  // Holds the layout back until all entries and settings are in, so that no layout runs with half
  // of the buttons bound.
  FButtonsBox->BeginLayout();
  // One entry more than the collection, for the main button: two further buttons give three
  // entries, with the main one at 0 and the others at 1 and 2. EditButtonDown and EditButtonClick
  // count on this shift.
  FButtonsBox->SetButtonsCount(FEditButtons->Count() + 1);
  FButtonsBox->SetFlat(FFlat);
  FButtonsBox->SetMaxButtonHeight(GetEditButtonsRect().Height());
  FButtonsBox->SetEditButton(0, FEditButton.get());
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    FButtonsBox->SetEditButton(I + 1, FEditButtons->Items(I));
  FButtonsBox->EndLayout();
  // The area is measured again now that the buttons' width is known.
  const TRect Area = GetEditButtonsRect();
  // No width means that no button is visible, and an empty box would only cover part of the
  // editor.
  if (FButtonsBox->ButtonsWidth() <= 0) {
    FButtonsBox->SetVisible(false);
  } else {
    FButtonsBox->SetBoundsRect(Area);
    FButtonsBox->SetVisible(true);
  }
  UpdateEditButtonsState();
}

void TCustomDBEditEh::UpdateEditButtonsState()
{
  if (FButtonsBox) {
    FButtonsBox->SetBorderActive(FBorderActive);
    FButtonsBox->UpdateEditButtonControlsState();
  }
  // The buttons are told the result instead of asking for it, so this has to run again after a
  // change in what GetEditButtonDefaultAction looks at.
  FEditButton->SetParentDefinedDefaultAction(GetEditButtonDefaultAction(FEditButton.get()));
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    FEditButtons->Items(I)->SetParentDefinedDefaultAction(GetEditButtonDefaultAction(FEditButtons->Items(I)));
}

bool TCustomDBEditEh::GetEditButtonDefaultAction(TEditButtonEh* EditButton)
{
  if (EditButton == FEditButton.get())
    return EditButton->Visible();
  // A further button that names a form opens that one or none, never the
  // editor's own window.
  const TDropDownFormCallParamsEh* Params = EditButton->DropDownFormParams();
  // Any one of the five, a click or press handler, a menu, a form or a form class name, is enough
  // to take the default action from a further button.
  return !EditButton->OnClick && !EditButton->OnDown && !EditButton->DropdownMenu() && !Params->DropDownForm() &&
         Params->DropDownFormClassName().isEmpty();
}

// Gives null before the box is created and for a button the box does not hold, so callers have to
// test the result.
TEditButtonControlEh* TCustomDBEditEh::GetEditButtonControlByEditButton(TEditButtonEh* EditButton) const
{
  if (!FButtonsBox)
    return nullptr;
  for (const TEditButtonControlLineRec& Entry : FButtonsBox->BtnCtlList())
    if (Entry.EditButton == EditButton)
      return Entry.EditButtonControl;
  return nullptr;
}

// The main button comes first, then the others in the order of the collection. A hidden button is
// passed over even if it has a default action.
TEditButtonEh* TCustomDBEditEh::GetFirstDefaultActionEditButton() const
{
  if (FEditButton->DefaultAction() && FEditButton->Visible())
    return FEditButton.get();
  for (Integer I = 0; I < FEditButtons->Count(); ++I) {
    TEditButtonEh* B = FEditButtons->Items(I);
    if (B->DefaultAction() && B->Visible())
      return B;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Press and click.

namespace {

// The entry of a button control in the box: 0 the main button.
Integer EntryOf(TObject* Sender) { return Integer(static_cast<TComponent*>(Sender)->Tag()); }

} // namespace

// Offers the press in a fixed order until someone sets Handled: the event handler, the form the
// button names, its menu, and last the default action. A handler that sets Handled thus stops
// everything after it.
void TCustomDBEditEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)
{
  Handled = false;
  if (!Focused())
    SetFocus();
  // The focus can be refused, for instance when the control that has it will not let go. Then the
  // press is dropped before any handler runs.
  if (!Focused())
    return;
  auto* Control = static_cast<TEditButtonControlEh*>(Sender);
  const Integer Entry = EntryOf(Sender);
  const bool Main = Entry == 0;
  // The further buttons start at entry 1, so entry 3 is Items(2).
  TEditButtonEh* Button = Main ? FEditButton.get() : FEditButtons->Items(Entry - 1);
  if (Main && !Control->Enabled())
    return;
  if (Main) {
    // The main button reports through the editor's own event, a further one through the event on
    // the button. A failed event ends the press without menu or default action.
    if (OnButtonDown && !RaiseEvent(this, OnButtonDown, Sender, TopButton, AutoRepeat, Handled))
      return;
  } else if (Button->OnDown) {
    if (!RaiseEvent(this, Button->OnDown, Sender, TopButton, AutoRepeat, Handled))
      return;
  }
  if (!Handled)
    DoOpenDropDownForm(Button, Control, Handled);
  if (!Handled && Button->DropdownMenu()) {
    PopupEditButtonMenuEh(Button->DropdownMenu(), Control);
    Handled = true;
    return;
  }
  // A main button with an action gets no default on the press, as the action is its purpose; a
  // further button is not held back by one here.
  if (!Handled && (!Main || !Button->Action()) && Button->DefaultAction())
    DefaultEditButtonDown(Button, Control, TopButton, AutoRepeat, Handled);
}

void TCustomDBEditEh::EditButtonClick(TObject* Sender)
{
  bool Handled = false;
  const Integer Entry = EntryOf(Sender);
  auto* Control = static_cast<TEditButtonControlEh*>(Sender);
  TEditButtonEh* Button = Entry == 0 ? FEditButton.get() : FEditButtons->Items(Entry - 1);
  // The button's own click comes first. Only if it leaves Handled false does the main button go on
  // to the editor's event, and then either kind to the default action.
  Button->Click(Sender, Handled);
  if (!Handled && Entry == 0 && OnButtonClick && !RaiseEvent(this, OnButtonClick, Sender, Handled))
    return;
  if (!Handled && Button->DefaultAction() && DBEditEhDefaultButtonActionProc())
    DefaultEditButtonClick(Button, Control, Handled);
  // A click on the button that opened the drop-down closes it again without accepting.
  // FNoClickCloseUp spares a single click from this, and so is cleared right after.
  if (!Handled && FDroppedDown && !FNoClickCloseUp && Sender == FDroppedDownButtonControl)
    CloseUp(false);
  FNoClickCloseUp = false;
}

// A release outside the button brings no click, so EditButtonClick would not clear
// FNoClickCloseUp. It is cleared here, or it would wrongly spare the next click.
void TCustomDBEditEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y)
{
  auto* Control = static_cast<TControl*>(Sender);
  if (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight())
    FNoClickCloseUp = false;
}

// Passes IsDown as false, and DefaultEditButtonDown passes true; that flag is all that tells the
// procedure which half of the click it serves. With no procedure set, Handled stays as it was.
void TCustomDBEditEh::DefaultEditButtonClick(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                             bool& Handled)
{
  if (const TDBEditEhDefaultButtonActionProc& Proc = DBEditEhDefaultButtonActionProc())
    Proc(this, EditButton, EditButtonControl, Handled, false);
}

void TCustomDBEditEh::DefaultEditButtonDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                            bool, bool&, bool& Handled)
{
  if (const TDBEditEhDefaultButtonActionProc& Proc = DBEditEhDefaultButtonActionProc())
    Proc(this, EditButton, EditButtonControl, Handled, true);
}

// The launcher opens the form a button names, read-only as the editor is,
// through the same open procedure as the default action's form.
void TCustomDBEditEh::DoOpenDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                         bool& Handled)
{
  OpenEditButtonDropDownFormEh(
      this, DataLink(), Field(), Text(), EditButton, EditButtonControl,
      [this](TControl* EditControl, TEditButtonEh* Button, TCustomForm*& Form, TDynVarsEh* DynParams) {
        DoOpenDropDownForm(EditControl, Button, Form, DynParams);
      },
      [this](TCustomForm* Form, bool Accept, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams) {
        EditButtonDropDownFormCallback(Form, Accept, DynParams, SysParams);
      },
      Handled);
}

void TCustomDBEditEh::EditButtonDropDown(TEditButtonEh*, TEditButtonControlEh*)
{
  // The MRU list closes without accepting, so that it does not stand open together with the
  // button's window.
  if (FMRUList->DroppedDown())
    FMRUList->CloseUp(false);
}

void TCustomDBEditEh::CloseUp(bool) {}

TCustomForm* TCustomDBEditEh::GetDefaultDropDownForm(bool& FreeFormOnClose)
{
  TCustomForm* Form = DBEditEhMemoEditFormClass() ? DropDownFormGlobalRefEh(DBEditEhMemoEditFormClass()) : nullptr;
  // The form is a shared one that is used again for the next drop-down, so it must not be freed on
  // closing. Without a form the flag keeps the caller's value.
  if (Form)
    FreeFormOnClose = false;
  return Form;
}

void TCustomDBEditEh::DoOpenDropDownForm(TControl*, TEditButtonEh* Button, TCustomForm*& DropDownForm,
                                         TDynVarsEh* DynParams)
{
  // Set before the event, so a handler finds the form in the editor's read-only state and can
  // still change it.
  if (auto* Form = dynamic_cast<IDropDownFormEh*>(DropDownForm))
    Form->SetReadOnly(RefusesChange());
  if (OnOpenDropDownForm)
    RaiseEvent(this, OnOpenDropDownForm, this, Button, DropDownForm, DynParams);
}

Variant TCustomDBEditEh::GetValueForDropDownForm() { return Value(); }

// Records which button opened the window and holds it down. EditButtonClick compares the control
// kept here to know a closing click. The control may be null when no button was involved.
void TCustomDBEditEh::SetDroppedDownState(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl)
{
  FDroppedDown = true;
  FDroppedDownButton = EditButton;
  FDroppedDownButtonControl = EditButtonControl;
  if (EditButtonControl)
    EditButtonControl->SetAlwaysDown(true);
}

void TCustomDBEditEh::ResetDroppedDownState()
{
  // The button has to be released before the pointer to it is cleared below.
  if (FDroppedDownButtonControl)
    FDroppedDownButtonControl->SetAlwaysDown(false);
  FDroppedDown = false;
  FDroppedDownButton = nullptr;
  FDroppedDownButtonControl = nullptr;
}

// Plays a whole mouse click, the press and then the click, because drop-down buttons act on the
// first and text buttons on the second. The press's Handled is not carried over to the click.
void TCustomDBEditEh::ClickEditButtonByKey(TEditButtonEh* EditButton)
{
  TEditButtonControlEh* Control = GetEditButtonControlByEditButton(EditButton);
  if (!Control)
    return;
  bool AutoRepeat = false, Handled = false;
  EditButtonDown(Control, false, AutoRepeat, Handled);
  Control->Click();
}

// ---------------------------------------------------------------------------
// MRU list.

TMRUListboxEh* TCustomDBEditEh::CreateMRUListControl()
{
  auto* List = new TMRUListboxEh(this);
  List->SetVisible(false);
  List->SetCtl3D(false);
  // The coordinates are tested against the list's grid. Only a left release inside it accepts the
  // item; a release elsewhere or with another button closes the list and leaves the text alone.
  List->OnMouseUp = [this, List](TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    const TRect Client = List->ListGrid()->ClientRect();
    FMRUList->CloseUp(Button == mbLeft && Client.Contains(TPoint(X, Y)));
  };
  return List;
}

void TCustomDBEditEh::FilterMRUItem(const String& AText, bool& Accept)
{
  const String Typed = Text();
  // Compares only as much of the item as has been typed: "ab" accepts "abc", while "a" is too
  // short to match. With nothing typed, every item passes.
  const String Head = AText.left(Typed.size());
  Accept = (FMRUList->CaseSensitive() ? AnsiCompareStrEh(Head, Typed) : AnsiCompareTextEh(Head, Typed)) == 0;
  // The handler comes after the comparison and gets its result, so it has the last word.
  if (FMRUList->OnFilterItem)
    RaiseEvent(this, FMRUList->OnFilterItem, this, Accept);
}

void TCustomDBEditEh::MRUListFillAutogenItems(TMRUListEh*, TStrings* Items)
{
  TField* F = Field();
  if (!F || !F->DataSet() || !F->DataSet()->Active())
    return;
  (void)Items;   // no data-set features are registered in this program
}

namespace {

// Where the list stands: under the editor's text area, left-aligned.
void PlaceMRUList(TCustomDBEditEh* Edit, TMRUListboxEh* List, const TRect& TextArea)
{
  // The list is placed in screen coordinates, while the text area is given in the editor's own.
  TRect Host(Edit->ClientToScreen(TextArea.TopLeft()), Edit->ClientToScreen(TextArea.BottomRight()));
  TPoint Pos;
  CalcDropDownPosForRectEh(Host, List, 0, Pos);
  List->SetBounds(Pos.X, Pos.Y, List->Width(), List->Height());
  List->Show();
}

} // namespace

// Serves both for opening the list and for bringing an open one up to date while the user types.
// In both cases the items are filtered by the current text and the height follows the number of
// matches.
void TCustomDBEditEh::MRUListDropDown()
{
  if (!FMRUListControl)
    FMRUListControl = CreateMRUListControl();
  TMRUListboxEh* List = FMRUListControl;
  // Marks the size changes below as the program's own and not the user's. Each way out of the
  // method has to switch it off again.
  List->SetInternalResizing(true);
  // Kept from before the changes below, so that an open list does not lose the mark of a size the
  // user dragged.
  const bool GripResized = List->SizeGripResized();
  if (!FMRUList->FilterItemsTo(List->Items(), Text())) {
    List->SetInternalResizing(false);
    FMRUList->CloseUp(false);
    return;
  }
  const Integer Count = List->Items()->Count();
  TRect TextArea;
  CalcEditRect(TextArea);
  // With no match an open list closes, and a closed one simply does not open.
  if (Count == 0) {
    List->SetInternalResizing(false);
    if (FMRUList->DroppedDown())
      FMRUList->CloseUp(false);
    return;
  }
  // Three matches with a limit of seven show three rows; twenty show seven.
  List->SetRowCount(std::min(Count, FMRUList->Rows()));
  if (FMRUList->DroppedDown()) {
    PlaceMRUList(this, List, TextArea);
    List->SetSizeGripResized(GripResized);
  } else {
    List->SetColor(Color());
    List->SetFont(Font());
    List->SetItemHeight(List->GetTextHeight());
    // Starts with no item chosen, so that Enter leaves the typed text alone until the user has
    // moved into the list.
    List->SetItemIndex(-1);
    // Set once more, now that the font and the item height on which the list's height rests are
    // final.
    List->SetRowCount(std::min(Count, FMRUList->Rows()));
    // A width set on the MRU list wins; 0 or less makes the window as wide as the text area.
    List->SetWidth(FMRUList->Width() > 0 ? FMRUList->Width() : TextArea.Width());
    PlaceMRUList(this, List, TextArea);
    FMRUList->SetDroppedDown(true);
    List->SetSizeGripResized(false);
  }
  List->SetInternalResizing(false);
}

void TCustomDBEditEh::MRUListCloseUp(bool Accept)
{
  // Does nothing when the list is not open or its window is already gone, so closing twice does no
  // harm.
  if (!FMRUList->DroppedDown() || !IsLiveControl(FMRUListControl))
    return;
  TMRUListboxEh* List = FMRUListControl;
  // A control that still holds the mouse, as during a drag in the list, must give it up before the
  // window vanishes.
  if (TControl* Captured = Mouse()->Capture())
    Captured->Perform(WM_CANCELMODE);
  // Asked before Hide, since a hidden window can no longer have the focus.
  const bool HadFocus = List->Focused();
  List->Hide();
  // A size the user dragged goes into the MRU list's settings, so the next drop-down opens with
  // it.
  if (List->SizeGripResized()) {
    FMRUList->SetRows(List->ResizedRowCount());
    FMRUList->SetWidth(List->ResizedWidth());
  }
  if (HadFocus)
    SetFocus();
  // Cleared before the text changes, so code that runs because of the change finds the list
  // closed.
  FMRUList->SetDroppedDown(false);
  // The data link is asked for edit mode only after an accepting close in an editor that is not
  // read-only, and the text stays as it is if the link refuses.
  if (Accept && !FReadOnly && FDataLink->Edit() && List->ItemIndex() >= 0) {
    InternalSetText(List->Items()->Strings(List->ItemIndex()));
    UserChanged();
    if (Focused())
      SelectAll();
  }
}

void TCustomDBEditEh::CheckMRUListDropDown()
{
  // With a mask an empty editor still shows the mask's fixed characters, so the text is compared
  // with the formatted empty value and not with an empty string.
  const String EmptyText = EditMask().isEmpty() ? String() : FormatMaskText(EditMask(), String());
  if (FMRUList->DroppedDown() && Text() == EmptyText) {
    FMRUList->CloseUp(false);
    return;
  }
  // Opens only for a focused, showing editor with some text, and not while a button's window is
  // down.
  if (FMRUList->Active() && Showing() && !FDroppedDown && Focused() && Text() != EmptyText)
    FMRUList->DropDown();
}

// Returns true when the key was used up by the open list. Other keys give false and go on to the
// editor, so the user can keep typing with the list open.
bool TCustomDBEditEh::MRUListKeyDown(TMessage& Message)
{
  if (!FMRUList->DroppedDown() || (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN))
    return false;
  const Word Key = Word(Message.WParam);
  const bool Alt = Message.Msg == WM_SYSKEYDOWN;
  const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
  // Home and End go to the list only with Ctrl, which leaves the plain keys to move the caret in
  // the text. The arrow and page keys go there unless Alt is held.
  if ((!Alt && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)) ||
      (Ctrl && (Key == VK_HOME || Key == VK_END))) {
    FMRUListControl->Perform(Message.Msg, Message.WParam, Message.LParam);
    Message.Result = 0;
    return true;
  }
  if (Key == VK_RETURN || Key == VK_ESCAPE) {
    // Enter closes with acceptance, Escape without. Both are used up, so they do not also act on
    // the editor or the form.
    FMRUList->CloseUp(Key == VK_RETURN);
    Message.Result = 0;
    return true;
  }
  return false;
}

// The three setters assign into the editor's own objects instead of taking the pointer. The
// handlers from InitEditButtons thus stay connected, and the caller keeps its object.
void TCustomDBEditEh::SetEditButton(TEditButtonEh* Value) { FEditButton->Assign(Value); }
void TCustomDBEditEh::SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
void TCustomDBEditEh::SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }

void RegisterDBEditEhClass();   // DBCtrlsEhPaint.cpp

void RegisterDBCtrlsEhButtonsClasses()
{
  RegisterDBEditEhClass();
  RegisterMemoEditFormsEhClasses();
}
