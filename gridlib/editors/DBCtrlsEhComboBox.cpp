// DBCtrlsEhComboBox.cpp: the combo box editor: items and keys, the
// drop-down list, incremental search, completion and stepping.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Null and unassigned both count as "no value", so callers need not tell a cleared key from one
// that was never set.
bool IsNullValue(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

} // namespace

// ---------------------------------------------------------------------------
// TDropDownBoxEh

void TDropDownBoxEh::Assign(TPersistent* Source)
{
  // A source of another type goes to the base and touches none of the fields below.
  auto* S = dynamic_cast<TDropDownBoxEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  FAlign = S->FAlign;
  FAutoDrop = S->FAutoDrop;
  FRows = S->FRows;
  FSizable = S->FSizable;
  FWidth = S->FWidth;
}

// ---------------------------------------------------------------------------
// TCustomDBComboBoxEh: items, keys and the value

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* AOwner) : TCustomDBEditEh(AOwner)
{
  // Items and keys are parallel lists paired by index. Texts are matched without regard to case,
  // but keys differing only in case are different keys. From here on a change to either list runs
  // ItemsChanged, which keeps the count and the key mode up to date.
  FItems = std::make_unique<TStringList>();
  FItems->SetCaseSensitive(false);
  FItems->OnChange = [this](TObject*) { ItemsChanged(false); };
  FKeyItems = std::make_unique<TStringList>();
  FKeyItems->SetCaseSensitive(true);
  FKeyItems->OnChange = [this](TObject*) { ItemsChanged(true); };
  FDropDownBox.reset(CreateDropDownBox());
  // Seven rows is also the default registered for Rows at the end of the file, so the two must
  // change together.
  FDropDownBox->SetRows(7);
  RemakeEditButton();
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh()
{
  // The grip's window lives in the list's: it goes before the list.
  delete FSizeGrip;
  FSizeGrip = nullptr;
  ReleaseDataLink();
  // The handlers capture this. They are cleared so that nothing done to the lists while they are
  // torn down runs ItemsChanged on a half-destroyed editor.
  FItems->OnChange = nullptr;
  FKeyItems->OnChange = nullptr;
}

TDropDownBoxEh* TCustomDBComboBoxEh::CreateDropDownBox()
{
  auto* Box = new TDropDownBoxEh();
  Box->SetRows(7);
  return Box;
}

TEditButtonEh* TCustomDBComboBoxEh::CreateEditButton() { return new TVisibleEditButtonEh(this); }

void TCustomDBComboBoxEh::SetCaseInsensitiveTextSearch(bool Value)
{
  FCaseInsensitiveTextSearch = Value;
  FItems->SetCaseSensitive(!Value);
}

// An explicitly set value wins. Otherwise the answer is worked out afresh on each call: three keys
// and no OnNotInList handler give true, and assigning a handler makes it false, because unknown
// texts then have somewhere to go.
bool TCustomDBComboBoxEh::LimitTextToListValues() const
{
  if (FLimitTextToListValuesStored)
    return FLimitTextToListValues;
  return FKeyItems->Count() > 0 && !OnNotInList;
}

void TCustomDBComboBoxEh::SetLimitTextToListValues(bool Value)
{
  // Comparing the value alone is not enough: setting the value that is in force by derivation must
  // still make it explicit.
  if (FLimitTextToListValuesStored && FLimitTextToListValues == Value)
    return;
  FLimitTextToListValues = Value;
  FLimitTextToListValuesStored = true;
  UpdateEditReadOnly();
}

void TCustomDBComboBoxEh::SetLimitTextToListValuesStored(bool Value)
{
  if (Value == FLimitTextToListValuesStored)
    return;
  // Turning the flag on freezes the value derived at that moment, so behaviour does not jump. It
  // has to be read before the flag changes, since afterwards the getter would return the field
  // itself.
  if (Value)
    FLimitTextToListValues = LimitTextToListValues();
  FLimitTextToListValuesStored = Value;
  UpdateEditReadOnly();
}

// Runs after either list changes. The counts and the read-only state are renewed first, as the
// lookups that follow depend on them.
void TCustomDBComboBoxEh::ItemsChanged(bool KeysChanged)
{
  FItemsCount = FItems->Count();
  FKeyBased = FKeyItems->Count() > 0;
  // Only complete pairs can be chosen: five texts with three keys give a count of 3, and the last
  // two texts are treated as not in the list.
  if (FKeyBased)
    FItemsCount = std::min(FItems->Count(), FKeyItems->Count());
  UpdateEditReadOnly();
  // While the OnNotInList handler runs, the typed text must stay as it is. UpdateData looks it up
  // again afterwards if the handler asks for that.
  if (FCheckingNotInList)
    return;
  if (KeysChanged) {
    // New keys make the shown text meaningless, so it is emptied and DataChanged reloads the
    // value. The base method is called because this class's own InternalSetText ignores a text
    // that is no item.
    if (FKeyBased)
      inherited::InternalSetText(String());
    UpdateItemIndex();
    ResetMaxLength();
    DataChanged();
    return;
  }
  // New texts for the same keys show the item of the current key, not an
  // empty text over a value that is still there; a text the user typed
  // stays and names its item.
  if (FKeyBased && !Modified()) {
    InternalSetValue(FVarValue);
  } else {
    UpdateItemIndex();
    KeyFollowsItem();
  }
  ResetMaxLength();
}

// Items can be supplied on demand. The handler is asked only while the list is empty, so one that
// adds nothing is asked again the next time.
void TCustomDBComboBoxEh::DoGetItemsList()
{
  if (FItems->Count() == 0 && OnGetItemsList)
    RaiseEvent(this, OnGetItemsList, this);
}

// Chooses an item by position, for picks in the list, stepping, searching and clearing. An index
// out of range, -1 included, means no item: the value becomes Null and the text empty.
void TCustomDBComboBoxEh::InternalSetItemIndex(Integer Index)
{
  // The range test below needs the final count, so the items are fetched first.
  if (Index != FItemIndex)
    DoGetItemsList();
  if (Index < 0 || Index >= FItemsCount) {
    FItemIndex = -1;
    FVarValue = Null;
  } else {
    FItemIndex = Index;
    if (FKeyBased)
      FVarValue = Variant(FKeyItems->Strings(Index));
  }
  // A lookup by text returns the first match. With the items "abc" and "ABC", choosing index 1
  // could come back as 0 once the text is set, so the choice is kept aside and put back.
  const Integer Chosen = FItemIndex;
  UpdateImageIndex();
  UpdatePopupListboxItemIndex();
  inherited::InternalSetText(Chosen >= 0 ? FItems->Strings(Chosen) : String());
  // Items that differ only in case must not move the choice to another.
  FItemIndex = Chosen;
  UserChanged();
}

// Derives the index from the shown text, giving -1 when there is no match or the match has no key
// paired with it. The key value is left alone; KeyFollowsItem changes that when it should follow.
void TCustomDBComboBoxEh::UpdateItemIndex()
{
  FItemIndex = FItems->IndexOf(Text());
  if (FItemIndex >= FItemsCount)
    FItemIndex = -1;
  UpdatePopupListboxItemIndex();
  UpdateImageIndex();
}

// Call it after UpdateItemIndex, which has already limited the index to items that have a key.
// Without keys the value is the text and there is nothing to do.
void TCustomDBComboBoxEh::KeyFollowsItem()
{
  if (FKeyBased)
    FVarValue = FItemIndex >= 0 ? Variant(FKeyItems->Strings(FItemIndex)) : Variant(Null);
}

void TCustomDBComboBoxEh::UpdatePopupListboxItemIndex()
{
  if (FListVisible && FPopupListbox)
    FPopupListbox->SetItemIndex(FItemIndex);
}

// Goes through the base's way of setting a value so that an index set from code is handled like a
// value set from code. The Null passed on is only a placeholder: InternalSetValue sees the flag
// and uses the stored index instead.
void TCustomDBComboBoxEh::SetItemIndex(Integer Value)
{
  if (ComponentState().Contains(csDesigning) && !DataIndepended())
    return;
  // The write from code that Value makes, with the item put in where the
  // value would go.
  FWritingItemIndex = true;
  FItemIndexFromCode = Value;
  // The flag is dropped even if the write throws; left on, it would turn every later value into
  // this index.
  auto Done = ScopeExit([this] { FWritingItemIndex = false; });
  inherited::SetVariantValue(Null);
}

// With keys the value has to go along with the text, so Null is set as the value rather than the
// text being emptied.
void TCustomDBComboBoxEh::Clear()
{
  if (FKeyBased)
    SetValue(Null);
  else
    inherited::Clear();
}

// With keys the value is the key and not what is shown: key "2" with the text "Paid" returns "2".
Variant TCustomDBComboBoxEh::GetVariantValue() const
{
  return FKeyBased ? FVarValue : inherited::GetVariantValue();
}

TAlignment TCustomDBComboBoxEh::DefaultAlignment() const
{
  return FKeyBased ? taLeftJustify : inherited::DefaultAlignment();
}

// With keys the characters typed belong to an item's text, not to the stored value, so the base's
// test does not apply.
bool TCustomDBComboBoxEh::IsValidChar(QChar Key) { return FKeyBased || inherited::IsValidChar(Key); }

void TCustomDBComboBoxEh::InternalSetText(const String& AText)
{
  if (!FKeyBased) {
    inherited::InternalSetText(AText);
    UpdateItemIndex();
    return;
  }
  // Only an item's text can be shown: it names the key.
  const Integer I = FItems->IndexOf(AText);
  // An unknown text, an empty one included, leaves key, index and shown text untouched. Code that
  // has to empty a keyed editor therefore calls the base method directly.
  if (I < 0 || I >= FItemsCount)
    return;
  FVarValue = Variant(FKeyItems->Strings(I));
  FItemIndex = I;
  UpdateImageIndex();
  UpdatePopupListboxItemIndex();
  // The item's own spelling is shown: setting "paid" displays "Paid" if that is how the item is
  // written.
  inherited::InternalSetText(FItems->Strings(I));
  FItemIndex = I;
}

// Takes one of three routes: an index pending from SetItemIndex, a plain text when there are no
// keys, or a key to be looked up.
void TCustomDBComboBoxEh::InternalSetValue(const Variant& AValue)
{
  if (FWritingItemIndex) {
    InternalSetItemIndex(FItemIndexFromCode);
    return;
  }
  if (!FKeyBased) {
    inherited::InternalSetValue(AValue);
    UpdateItemIndex();
    return;
  }
  // A key with no item is kept although it shows an empty text. For an unknown "9" the index is -1
  // and the value stays "9"; InternalUpdateData leaves it alone while the text is empty, so it is
  // not lost by being displayed.
  FVarValue = IsNullValue(AValue) ? Variant(Null) : AValue;
  Integer I = -1;
  if (!IsNullValue(AValue)) {
    // Keys are compared as strings, so the number 2 finds the key "2".
    I = FKeyItems->IndexOf(VarToStrSafeEh(AValue));
    if (I >= FItemsCount)
      I = -1;
  }
  inherited::InternalSetText(I >= 0 ? FItems->Strings(I) : String());
  // Set after the text, because several keys may share one text. If keys "1" and "2" both read
  // "Open", a lookup by text gives 0 even when the value is "2"; the index found by key must win.
  FItemIndex = I;
  UpdateImageIndex();
  UpdatePopupListboxItemIndex();
}

// Loads text and value from the field, from the editor's own stored value when it is
// data-independent, or empties them when there is neither.
void TCustomDBComboBoxEh::DataChanged()
{
  if (ComponentState().Contains(csDestroying))
    return;
  // The field's plain text is loaded only where the user can edit it; otherwise its formatted
  // display text is used.
  const bool Editable = FFocused && FDataLink->CanModify();
  if (TField* F = Field()) {
    Variant V;
    bool Handled = false;
    // If the event does not complete, the editor keeps what it shows. A handler that sets Handled
    // supplies V itself, and the mask and maximum length of the field are not taken over.
    if (OnGetFieldData && !RaiseEvent(this, OnGetFieldData, this, V, Handled))
      return;
    if (!Handled) {
      if (FKeyBased)
        V = F->IsNull() ? Variant(Null) : Variant(F->Text());
      else
        V = Variant(Editable ? F->Text() : F->DisplayText());
      if (F->Alignment() != FAlignment)
        Invalidate();
      if (!FAssignedValues.Contains(evEditMaskEh))
        TCustomMaskEdit::SetEditMask(F->EditMask());
      if (!FKeyBased)
        TakeMaxLengthOfField(F);
    }
    // A key must go in as a value to be looked up among the keys; sent as a text it would be
    // searched among the items and usually ignored.
    if (Editable || FKeyBased)
      InternalSetValue(FKeyBased ? V : Variant(VarToStrSafeEh(V)));
    else
      InternalSetText(VarToStrSafeEh(V));
  } else if (FDataLink->DataIndepended()) {
    if (FKeyBased)
      InternalSetValue(FDataLink->DataIndependentValue);
    else
      InternalSetText(VarToStrSafeEh(FDataLink->DataIndependentValue));
    if (!FAssignedValues.Contains(evEditMaskEh))
      TCustomMaskEdit::SetEditMask(String());
  } else {
    if (!FAssignedValues.Contains(evEditMaskEh))
      TCustomMaskEdit::SetEditMask(String());
    if (FKeyBased)
      InternalSetValue(Null);
    else
      InternalSetText(String());
  }
  UpdateEditReadOnly();
  // What is shown now comes from the source. ItemsChanged relies on this flag to tell a loaded
  // text from one the user typed.
  SetModified(false);
  Invalidate();
}

// Gives OnNotInList a chance to add an unknown text before the value is posted. If the user types
// "Kiwi" and the handler adds it with its key and sets RecheckInList, the lookup below finds the
// new item and takes its key, and the base then posts that key.
void TCustomDBComboBoxEh::UpdateData()
{
  // An empty text is no new entry to offer.
  if (OnNotInList && FItemIndex == -1 && !Text().isEmpty()) {
    bool RecheckInList = false;
    {
      // Adding items runs ItemsChanged, which would otherwise reload the old value over the typed
      // text. The counts are still renewed, so the recheck sees the new item.
      FCheckingNotInList = true;
      auto Done = ScopeExit([this] { FCheckingNotInList = false; });
      RaiseEvent(this, OnNotInList, this, Text(), RecheckInList);
    }
    if (RecheckInList) {
      UpdateItemIndex();
      KeyFollowsItem();
    }
  }
  inherited::UpdateData();
}

void TCustomDBComboBoxEh::InternalUpdateData()
{
  if (!FKeyBased) {
    inherited::InternalUpdateData();
    return;
  }
  // A typed text that is no item has no key: the key it replaced must not
  // be posted under it.
  if (FItemIndex < 0 && !Text().isEmpty())
    FVarValue = Null;
  // No key is written as a true Null, not as an empty string. Other keys are written as text, the
  // same form DataChanged reads them in.
  if (IsNullValue(FVarValue))
    FDataLink->SetValue(Null);
  else
    FDataLink->SetText(VarToStrSafeEh(FVarValue));
}

void TCustomDBComboBoxEh::ResetMaxLength()
{
  // Zero or less means there is no limit to renew.
  if (MaxLength() <= 0)
    return;
  // The size of the field bounds the key and not the text: a one-character field may hold "P"
  // while the editor shows "Pending". With keys the limit is lifted.
  if (FKeyBased)
    SetMaxLength(0);
  else
    inherited::ResetMaxLength();
}

// Both setters of the limit, ItemsChanged and DataChanged call this, because new keys or a new
// setting can turn the limit on or off.
void TCustomDBComboBoxEh::UpdateEditReadOnly()
{
  // Limited to the list, the text changes only through the search.
  if (LimitTextToListValues())
    SetEditReadOnly(true);
  else
    inherited::UpdateEditReadOnly();
}

void TCustomDBComboBoxEh::UpdateImageIndex()
{
  // The item's position is the default image. The handler may replace it, and if the handler does
  // not complete the base is not asked to update.
  FDefaultItemIndex = FItemIndex;
  if (OnGetItemImageIndex && !RaiseEvent(this, OnGetItemImageIndex, this, FItemIndex, FDefaultItemIndex))
    return;
  inherited::UpdateImageIndex();
}

String TCustomDBComboBoxEh::GetDisplayTextForPaintCopy() const
{
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active())
    return Name();
  TField* F = Field();
  // Only a paint copy reads the field; in other cases the editor's current text is right.
  if (!ControlState().Contains(csPaintCopy) || !F)
    return EditText();
  String S;
  if (FKeyBased) {
    // The key is looked up here without touching index or value, since the record being painted
    // need not be the one being edited. An unknown key paints as empty.
    const Integer I = FKeyItems->IndexOf(F->Text());
    if (I >= 0 && I < FItemsCount)
      S = FItems->Strings(I);
  } else {
    S = F->DisplayText();
  }
  // This text never passed through the edit, so the character case is applied by hand.
  switch (CharCase()) {
  case ecUpperCase: return S.toUpper();
  case ecLowerCase: return S.toLower();
  default: return S;
  }
}

void TCustomDBComboBoxEh::Change()
{
  // Index first, then key, then the base, so that whatever the base notifies finds the value
  // already matching the text. While code sets the text the key is left to that code: a key
  // without an item would otherwise be turned into Null by its empty text.
  UpdateItemIndex();
  // What the user types decides the key at once; Value never reads a key
  // the text no longer shows.
  if (!FInternalTextSetting)
    KeyFollowsItem();
  inherited::Change();
}

// ---------------------------------------------------------------------------
// Search and stepping

bool TCustomDBComboBoxEh::LocateText(const String& AText, bool Partial)
{
  // Returns true only if the index changed. A hit on the current item still renews the text and
  // the selection but returns false.
  if (!EditCanModify())
    return false;
  const Integer Old = FItemIndex;
  try {
    const Integer Options = Partial ? 2 : 0;
    // The exact case is tried over the whole list before case is ignored: with "Abc" and "abd",
    // typing "ab" finds "abd", although "Abc" comes first.
    Integer I = FindInStringsEh(FItems.get(), AText, Options);
    if (I < 0 && FCaseInsensitiveTextSearch)
      I = FindInStringsEh(FItems.get(), AText, Options | 1);
    if (I >= FItemsCount)
      I = -1;
    if (I >= 0) {
      InternalSetItemIndex(I);
      const Integer Len = Integer(EditText().size());
      // The completed part is left selected so that the next character replaces it. For "ap"
      // finding "Apple", the length is 5, the selection starts at 2 and covers the 3 characters
      // "ple".
      SetSelStart(std::min(Integer(AText.size()), Len));
      SetSelLength(Len - SelStart());
    } else if (!LimitTextToListValues()) {
      // A text outside the list is allowed here, so it stays and only its index is renewed. With
      // the limit on, the former item stays chosen.
      UpdateItemIndex();
    }
    return FItemIndex != Old;
  } catch (const std::exception&) {
    FItemIndex = Old;
    return false;
  }
}

// EM_SETSEL puts the anchor at its first argument and the caret at its second, so passing the end
// first leaves the caret on the left of the selection.
void TCustomDBComboBoxEh::SelectAnchoredAtEnd(Integer Start, Integer End)
{
  Perform(EM_SETSEL, WPARAM(End), LPARAM(Start));
}

// The search needs no buffer of its own: the text before the selection is what has been typed so
// far, and the selection is what was completed.
bool TCustomDBComboBoxEh::ProcessSearchText(const String& AText)
{
  if ((!Field() && !DataIndepended()) || !EditCanModify())
    return false;
  if (AText == QStringLiteral("\b")) {
    // Backspace moves the start of the completed part one to the left.
    const Integer Len = Integer(EditText().size());
    const Integer Start = SelStart();
    const Integer End = Start + SelLength();
    // With "ple" selected in "Apple" the selection runs from 2 to 5, and Backspace makes it 1 to
    // 5, so the next character searches after "A". If the whole text is selected, only its last
    // character stays selected. Text and item do not change.
    if (SelLength() == Len)
      SelectAnchoredAtEnd(std::max(Len - 1, 0), Len);
    else
      SelectAnchoredAtEnd(std::max(Start - 1, 0), End);
    return false;
  }
  // The typed prefix is what stands before the completed part.
  const String Search = EditText().left(SelStart()) + AText;
  DoGetItemsList();
  if (Search.isEmpty())
    return false;
  return LocateText(Search, true);
}

void TCustomDBComboBoxEh::SelectNextValue(bool IsPrior)
{
  if (!EditCanModify())
    return;
  // Stepping does not wrap. With no item chosen, going back starts at the last item and going
  // forward at the first; at either end, or with an empty list, the index stays the same and
  // nothing is set.
  Integer I = FItemIndex;
  if (IsPrior) {
    if (FItemIndex > 0)
      I = FItemIndex - 1;
    else if (FItemIndex < 0)
      I = FItemsCount - 1;
  } else if (FItemIndex < FItemsCount - 1) {
    I = FItemIndex + 1;
  }
  if (I == FItemIndex || I < 0)
    return;
  InternalSetItemIndex(I);
  SelectAll();
}

void TCustomDBComboBoxEh::CompleteTypedText(QChar Typed, Integer CaretBefore)
{
  const Integer Len = Integer(EditText().size());
  // After Backspace or typing inside the text only a whole match counts. A prefix search would
  // undo the key: erasing the last letter of "Apple" leaves "Appl", which would be completed to
  // "Apple" again.
  if (SelStart() != Len || SelLength() > 0 || Typed == QChar('\b')) {
    DoGetItemsList();
    if (LocateText(EditText(), false)) {
      const Integer NewLen = Integer(EditText().size());
      SetSelStart(std::min(CaretBefore, NewLen));
      SetSelLength(NewLen - SelStart());
    }
  } else {
    // The caret is at the end with nothing selected, so the prefix built there is the whole text
    // and nothing needs adding.
    ProcessSearchText(String());
  }
}

// ---------------------------------------------------------------------------
// The drop-down list

TPopupListboxFormEh* TCustomDBComboBoxEh::GetPopupListbox()
{
  // The list is made on first use and kept for later drops.
  if (FPopupListbox)
    return FPopupListbox;
  // A registered class may supply its own list form. A component of any other type is deleted and
  // the standard form used in its place.
  TComponent* Made = FPopupListboxClass && FPopupListboxClass->CreateComponent
                       ? FPopupListboxClass->CreateComponent(this) : nullptr;
  FPopupListbox = dynamic_cast<TPopupListboxFormEh*>(Made);
  if (!FPopupListbox) {
    delete Made;
    FPopupListbox = new TPopupListboxFormEh(this);
  }
  FPopupListbox->SetVisible(false);
  FPopupListbox->SetCtl3D(true);
  FPopupListbox->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    ListMouseUp(Button, X, Y);
  };
  // The list asks the same handler as the editor, so an item has the same image in both. Without a
  // handler the index passed in stands.
  FPopupListbox->ListGrid()->OnGetImageIndex = [this](TObject*, Integer Index, Integer& ImageIndex) {
    if (OnGetItemImageIndex)
      RaiseEvent(this, OnGetItemImageIndex, this, Index, ImageIndex);
  };
  return FPopupListbox;
}

void TCustomDBComboBoxEh::ListMouseUp(TMouseButton Button, Integer X, Integer Y)
{
  if (Button != mbLeft || !FListVisible || !FPopupListbox->IsMouseUpCloseListbox())
    return;
  // Letting go over the rows accepts the item; letting go outside them closes the list without
  // choosing.
  CloseUp(FPopupListbox->ListGrid()->ClientRect().Contains(TPoint(X, Y)));
}

void TCustomDBComboBoxEh::DropDown(TEditButtonEh* AEditButton)
{
  if (FListVisible)
    return;
  // Dropped from the keyboard or by a press on the text, the list belongs to no particular button,
  // so the first default one is used.
  TEditButtonEh* Button = AEditButton ? AEditButton : GetFirstDefaultActionEditButton();
  SetDroppedDownState(Button, Button ? GetEditButtonControlByEditButton(Button) : nullptr);
  if (OnDropDown && !RaiseEvent(this, OnDropDown, this))
    return;
  TPopupListboxFormEh* List = GetPopupListbox();
  List->HandleNeeded();
  // Count, row number and width below all depend on the items, so they are fetched before any of
  // these is worked out.
  DoGetItemsList();
  List->SetInternalResizing(true);
  auto Sized = ScopeExit([List] { List->SetInternalResizing(false); });
  List->SetColor(GetPopupListboxColor());
  List->SetFont(GetPopupListboxFont());
  TCustomImageList* ImageList = Images();
  List->SetImageList(ImageList);
  Integer ItemHeight = List->GetTextHeight();
  if (ImageList && EditImage()->UseImageHeight() && ItemHeight < ImageList->Height())
    ItemHeight = ImageList->Height();
  List->SetItemHeight(ItemHeight);
  // The list shows the editor's own items, not a copy.
  List->ListGrid()->SetExtItems(FItems.get());
  List->ListGrid()->SetCount(FItemsCount);
  List->SetItemIndex(FItemIndex < FItemsCount ? FItemIndex : -1);
  // With 7 rows set, 20 items show 7 rows and 3 items show 3; an empty list still gets one row.
  List->SetRowCount(std::max(std::min(FDropDownBox->Rows(), FItemsCount), 1));
  Integer W = FDropDownBox->Width();
  // A width of -1 fits the widest text: 120 pixels without images gives 125 plus the borders. Zero
  // or another negative width takes the editor's width, and in no case is the list narrower than
  // the editor.
  if (W == -1) {
    TControlCanvas* Canvas = GetCanvas();
    Canvas->Font()->Assign(Font());
    Integer TextW = 0;
    for (Integer I = 0; I < FItemsCount; ++I)
      TextW = std::max(TextW, Canvas->TextWidth(FItems->Strings(I)));
    TextW += ImageList ? ImageList->Width() + 9 : 5;
    W = TextW + List->GetBorderSize() + 2 * List->BorderWidth();
  } else if (W <= 0) {
    W = Width();
  }
  W = std::max(W, Width());
  List->SetBounds(List->Left(), List->Top(), W, List->Height());
  TDropDownAlign Align = FDropDownBox->Align();
  // In a right-to-left layout the sides swap, while a centred list stays centred.
  if (UseRightToLeftAlignment() && Align != daCenter)
    Align = Align == daLeft ? daRight : daLeft;
  TPoint P;
  CalcDropDownPosForControlEh(this, List, Integer(Align), P);
  List->SetBounds(P.X, P.Y, List->Width(), List->Height());
  List->SetMasterFocusControl(this);
  List->Show();
  // The grip's corner depends on where the list ended up, so this follows the final placement.
  UpdateSizeGrip();
  FListVisible = true;
  // Cleared once the list is up, so that CloseUp takes over a size only if the grip is dragged
  // during this drop.
  List->SetSizeGripResized(false);
  FDroppedDown = true;
}

void TCustomDBComboBoxEh::UpdateSizeGrip()
{
  if (!FDropDownBox->Sizable()) {
    // Hidden both ways: the control's flag would show the window again.
    if (FSizeGrip) {
      FSizeGrip->SetVisible(false);
      FSizeGrip->TControl::SetVisible(false);
    }
    return;
  }
  if (!FSizeGrip) {
    FSizeGrip = new TSizeGripEh(this);
    FSizeGrip->SetHostControl(FPopupListbox);
    FSizeGrip->SetTriangleWindow(true);
  }
  TRect EditRect;
  GetControlScreenRectEh(this, EditRect);
  // The grip goes to the corner away from the editor: at the top when the list opened above it, at
  // the bottom otherwise.
  FSizeGrip->SetPosition(FPopupListbox->Top() < EditRect.Top ? sgpTopRight : sgpBottomRight);
  FSizeGrip->HandleNeeded();
  FSizeGrip->UpdatePosition();
  FSizeGrip->TControl::SetVisible(true);
  FSizeGrip->SetVisible(true);
  FSizeGrip->BringToFront();
}

void TCustomDBComboBoxEh::CloseUp(bool Accept)
{
  if (!FListVisible)
    return;
  TPopupListboxFormEh* List = FPopupListbox;
  FListTrackingSource = nullptr;
  // A press still being tracked by some control is ended before the list disappears from under it.
  if (TControl* Captured = Mouse()->Capture())
    Captured->Perform(WM_CANCELMODE);
  // Read before the list is hidden, as hiding it takes the focus away from it.
  const bool HadFocus = List->Focused() || List->ContainsControl(Screen->ActiveControl());
  List->SetVisible(false);
  // A size dragged by the user becomes the setting for the next drop.
  if (List->SizeGripResized()) {
    FDropDownBox->SetRows(List->ResizedRowCount());
    FDropDownBox->SetWidth(List->ResizedWidth());
  }
  if (HadFocus && CanFocus())
    SetFocus();
  FListVisible = false;
  ResetDroppedDownState();
  inherited::CloseUp(Accept);
  if (OnClosingUp && !RaiseEvent(this, OnClosingUp, this, Accept))
    return;
  // Nothing picked in the list leaves the text as it is.
  if (Accept && !FReadOnly && FDataLink->Edit() && List->ItemIndex() >= 0) {
    InternalSetItemIndex(List->ItemIndex());
    if (FFocused)
      SelectAll();
  }
  if (OnCloseUp)
    RaiseEvent(this, OnCloseUp, this, Accept);
}

void TCustomDBComboBoxEh::EditButtonDropDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl)
{
  // The button looks pressed while the list is out. It is let go again at once if DropDown
  // returned without opening the list.
  if (EditButtonControl)
    EditButtonControl->SetAlwaysDown(true);
  inherited::EditButtonDropDown(EditButton, EditButtonControl);
  DropDown(EditButton);
  if (!FListVisible && EditButtonControl)
    EditButtonControl->SetAlwaysDown(false);
}

// Left empty because DefaultEditButtonDown has already acted on the press; acting on the click too
// would do the work twice.
void TCustomDBComboBoxEh::DefaultEditButtonClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

void TCustomDBComboBoxEh::DefaultEditButtonDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                bool TopButton, bool&, bool& Handled)
{
  if (EditButton && (EditButton->Style() == ebsUpDownEh || EditButton->Style() == ebsAltUpDownEh)) {
    if (!FReadOnly && FDataLink->Edit())
      SelectNextValue(TopButton);
  } else if (!FDroppedDown) {
    EditButtonDropDown(EditButton, EditButtonControl);
    // The press that opens the list may be followed by its own Click, which would close it again.
    // The flag makes Click pass over that one.
    FNoClickCloseUp = true;
  }
  Handled = true;
}

namespace {

// A point left of or above the list has negative coordinates. Going through SmallInt keeps the
// sign within 16 bits: -3 is packed as 0xFFFD.
LPARAM PointParam(TPoint P) { return MakeLParam(Word(SmallInt(P.X)), Word(SmallInt(P.Y))); }

} // namespace

// Lets the user press on the editor or a button, drag into the list and choose in one movement.
// Tracking is null until the pointer first enters the list with the press still held; from then on
// it names the source, and moves are passed on even outside the list. Returns true if the list got
// the move.
bool DragPressIntoListEh(TControl* Source, TControl* List, TControl*& Tracking, Integer X, Integer Y)
{
  if (!List || !Source)
    return false;
  const TPoint P = List->ScreenToClient(Source->ClientToScreen(TPoint(X, Y)));
  if (Tracking == Source) {
    List->Perform(WM_MOUSEMOVE, MK_LBUTTON, PointParam(P));
    return true;
  }
  if (Mouse()->Capture() != Source || !List->ClientRect().Contains(P))
    return false;
  // The list tracks the press from here on, as if it had begun there. The
  // source lets its press go but keeps the capture: the window system goes
  // on sending it the mouse, which it passes to the list.
  Source->Perform(WM_CANCELMODE);
  Tracking = Source;
  List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(P));
  // Taken back only after the press is sent, since a control handling a button press may take the
  // capture itself.
  Mouse()->SetCapture(Source);
  return true;
}

// Ends what DragPressIntoListEh began. True means the list received the release and the source
// should not treat it as its own.
bool ReleasePressIntoListEh(TControl* Source, TControl* List, TControl*& Tracking, Integer X, Integer Y)
{
  if (Tracking != Source || !Source)
    return false;
  // Cleared before the release is sent, because that can close the list through ListMouseUp, and a
  // nested call must not find the drag still running.
  Tracking = nullptr;
  if (!List)
    return false;
  List->Perform(WM_LBUTTONUP, 0, PointParam(List->ScreenToClient(Source->ClientToScreen(TPoint(X, Y)))));
  return true;
}

bool TCustomDBComboBoxEh::DragIntoList(TControl* Source, Integer X, Integer Y)
{
  // A hidden list is passed as null, so no drag can start or go on after the list has closed.
  return DragPressIntoListEh(Source, FListVisible ? FPopupListbox->ListGrid() : nullptr, FListTrackingSource, X, Y);
}

bool TCustomDBComboBoxEh::ReleaseIntoList(TControl* Source, Integer X, Integer Y)
{
  return ReleasePressIntoListEh(Source, FListVisible ? FPopupListbox->ListGrid() : nullptr, FListTrackingSource, X,
                                Y);
}

void TCustomDBComboBoxEh::EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                            Integer Y)
{
  if (Button == mbLeft && ReleaseIntoList(dynamic_cast<TControl*>(Sender), X, Y))
    return;
  inherited::EditButtonMouseUp(Sender, Button, Shift, X, Y);
}

void TCustomDBComboBoxEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (Button == mbLeft && ReleaseIntoList(this, X, Y))
    return;
  inherited::MouseUp(Button, Shift, X, Y);
}

void TCustomDBComboBoxEh::EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y)
{
  if (auto* Control = dynamic_cast<TControl*>(Sender))
    DragIntoList(Control, X, Y);
  inherited::EditButtonMouseMove(Sender, Shift, X, Y);
}

void TCustomDBComboBoxEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  if (!DragIntoList(this, X, Y))
    inherited::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Keys, mouse and messages

void TCustomDBComboBoxEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  if (Key == 0)
    return;
  const bool Limited = LimitTextToListValues();
  if ((Key == VK_UP || Key == VK_DOWN) && !FListVisible && !FReadOnly) {
    // With word wrap, Up and Down have to move the caret between lines, so they step through the
    // items only when the whole text is selected. An empty text counts as selected.
    if (!FWordWrap || SelLength() == Integer(EditText().size())) {
      SelectNextValue(Key == VK_UP);
      Key = 0;
    }
  } else if (Key == VK_DELETE && Limited && !FReadOnly &&
             (DataIndepended() || (Field() && !Field()->Required()))) {
    // The edit is read-only when limited, so Delete removes the item as a whole. It is offered
    // only where an empty value is allowed: with no field bound, or a field that is not required.
    if (EditCanModify())
      InternalSetItemIndex(-1);
    Key = 0;
  } else if (Key == 'V' && Shift.Contains(ssCtrl) && Limited && !FReadOnly) {
    // The edit window would refuse to paste while read-only, so the message is sent from here and
    // WMPaste turns the text into a search.
    Perform(WM_PASTE);
    Key = 0;
  }
}

void TCustomDBComboBoxEh::KeyPress(QChar& Key)
{
  // Enter accepts the item and Escape drops it. The key is used up so that it does not act on the
  // editor as well.
  if (FListVisible && (Key == QChar('\r') || Key == QChar(27))) {
    CloseUp(Key == QChar('\r'));
    Key = QChar();
    return;
  }
  inherited::KeyPress(Key);
  if (Key.isNull())
    return;
  const bool Limited = LimitTextToListValues();
  if (Key == QChar('\b')) {
    if (Limited && !FReadOnly) {
      ProcessSearchText(QStringLiteral("\b"));
      Key = QChar();
    }
  } else if (Key > QChar(31)) {
    // The list opens before the search runs, so it can follow the item that is found.
    if (FDropDownBox->AutoDrop() && !FListVisible)
      DropDown(nullptr);
    if (Limited && !FReadOnly) {
      const String Typed = GetCompleteKeyPress().isEmpty() ? String(Key) : GetCompleteKeyPress();
      ProcessSearchText(Typed);
      Key = QChar();
    }
  }
}

void TCustomDBComboBoxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  // With the limit on, the text takes no caret, and a press anywhere on it opens the list as a
  // button would. Presses on the buttons are left to their own handling.
  if (!LimitTextToListValues() || Button != mbLeft || Shift.Contains(ssDouble))
    return;
  if (GetEditButtonsRect().Contains(TPoint(X, Y)) || !CanDropDown() || FDroppedDown)
    return;
  if (CanFocus() && !Focused())
    SetFocus();
  FNoClickCloseUp = true;
  DropDown(nullptr);
}

void TCustomDBComboBoxEh::Click()
{
  inherited::Click();
  // The first click on the text opens the list in MouseDown, and this call only clears the flag;
  // the next click finds it clear and closes the list.
  if (LimitTextToListValues() && FDroppedDown && !FNoClickCloseUp)
    CloseUp(false);
  FNoClickCloseUp = false;
}

// An unmodified wheel the base leaves steps through the items.
bool TCustomDBComboBoxEh::WheelSteps(TShiftState Shift, bool IsPrior)
{
  // Edit() is asked last, so a wheel turn that is refused anyway does not start an edit. At the
  // end of the list the turn still counts as handled, although the item stays the same.
  if (!Shift.Empty() || FReadOnly || !FDataLink->Edit())
    return false;
  SelectNextValue(IsPrior);
  return true;
}

bool TCustomDBComboBoxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelDown(Shift, MousePos) || WheelSteps(Shift, false);
}

bool TCustomDBComboBoxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelUp(Shift, MousePos) || WheelSteps(Shift, true);
}

void TCustomDBComboBoxEh::DefaultHandler(TMessage& Message)
{
  // Limited to the list, the mouse places no caret and selects nothing.
  if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && Message.Msg != WM_RBUTTONDOWN &&
      Message.Msg != WM_RBUTTONUP && Message.Msg != WM_RBUTTONDBLCLK && LimitTextToListValues())
    return;
  if (Message.Msg == WM_CHAR && FTypingChar) {
    // Typed here rather than by the edit window, so that the completion
    // that follows sees the character in the text.
    QChar C(char16_t(Message.WParam));
    // Control characters other than Backspace are not text.
    if (C != QChar('\b') && C < QChar(' '))
      return;
    if (!CanModifyText())
      return;
    if (C >= QChar(' '))
      C = ApplyCharCase(String(C)).at(0);
    TypeCharacter(C);
    // Tells WndProc that a character really reached the text, so that completion runs.
    FCharTyped = true;
    return;
  }
  inherited::DefaultHandler(Message);
}

void TCustomDBComboBoxEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (FListVisible) {
      const Word Key = Word(Message.WParam);
      const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
      // These keys move within the open list and leave the text alone until the list closes. Home
      // and End go there only with Ctrl; alone they still belong to the text.
      const bool Navigation = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                              (Ctrl && (Key == VK_HOME || Key == VK_END));
      TShiftState Shift = KeyDataToShiftState(LongInt(Message.LParam));
      if (Message.Msg == WM_SYSKEYDOWN)
        Shift << ssAlt;
      bool ButtonKey = false;
      const TShortCut Cut = ShortCut(Key, Shift);
      // A key that is also a button's shortcut stays with the editor, or the button could not be
      // worked from the keyboard while the list is open.
      if (FEditButton->ShortCut() == Cut)
        ButtonKey = true;
      for (Integer I = 0; !ButtonKey && I < FEditButtons->Count(); ++I)
        ButtonKey = FEditButtons->Items(I)->ShortCut() == Cut;
      if (Navigation && !ButtonKey) {
        FPopupListbox->Perform(Message.Msg, Message.WParam, Message.LParam);
        Message.Result = 0;
        return;
      }
    }
    break;
  case WM_KILLFOCUS:
    // The list never takes the focus: losing it means another window has it.
    if (FListVisible && !ComponentState().Contains(csDestroying))
      CloseUp(false);
    break;
  case CM_MOUSEWHEEL:
    // The flag keeps a wheel message that comes back to the editor while the list handles it from
    // being sent to the list again without end.
    if (FListVisible && !FWheelEventInListbox) {
      FWheelEventInListbox = true;
      auto Done = ScopeExit([this] { FWheelEventInListbox = false; });
      if (FPopupListbox->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
      }
    }
    break;
  case WM_CLEAR:
    // Clearing only the selected part could leave a text that names no key, so the item goes as a
    // whole.
    if (FKeyBased && EditCanModify()) {
      InternalSetItemIndex(-1);
      return;
    }
    break;
  case WM_CHAR: {
    const QChar C(char16_t(Message.WParam));
    const bool Completes = !C.isNull() && C != QChar('.') && GetKeyState(VK_CONTROL) >= 0 &&
                           !LimitTextToListValues() && !IsMasked();
    if (!Completes)
      break;
    // Typing moves the caret, so its place is noted first for CompleteTypedText.
    const Integer CaretBefore = SelStart();
    FTypingChar = true;
    FCharTyped = false;
    {
      auto Done = ScopeExit([this] { FTypingChar = false; });
      inherited::WndProc(Message);
    }
    // Nothing is completed if the character was refused or used up on the way to DefaultHandler.
    if (FCharTyped)
      CompleteTypedText(C, CaretBefore);
    FCharTyped = false;
    return;
  }
  case CM_CANCELMODE:
    inherited::WndProc(Message);
    if (FListVisible && CancelModeFromOutsideEh(this, FPopupListbox, Message))
      CloseUp(false);
    return;
  default:
    break;
  }
  inherited::WndProc(Message);
}

void TCustomDBComboBoxEh::CMWantSpecialKey(TMessage& Message)
{
  const Word Key = Word(Message.WParam);
  // Claims both keys while the list is open, so that they come to KeyPress instead of working the
  // form's default or cancel button.
  if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    Message.Result = 1;
    return;
  }
  inherited::CMWantSpecialKey(Message);
}

void TCustomDBComboBoxEh::WMPaste(TMessage& Message)
{
  if (LimitTextToListValues()) {
    const String S = Clipboard()->AsText();
    // Pasted text is treated as typed: it is added to the prefix before the selection and
    // searched, and without a match the item stays as it was.
    if (!S.isEmpty())
      ProcessSearchText(S);
    return;
  }
  inherited::WMPaste(Message);
}

// Tells whether the control in LParam lies outside both the editor and its list. A null sender
// matches neither, so it counts as outside.
bool CancelModeFromOutsideEh(TWinControl* Editor, TWinControl* List, const TMessage& Message)
{
  auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
  auto* SenderWin = dynamic_cast<TWinControl*>(Sender);
  const auto Inside = [Sender, SenderWin](TWinControl* Control) {
    return Control && (Sender == Control || (SenderWin && Control->ContainsControl(SenderWin)));
  };
  return !Inside(Editor) && !Inside(List);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterDBCtrlsEhComboBoxClasses()
{
  // Comes first because the classes below name their parents from that set.
  RegisterDBCtrlsEhClasses();
  RegisterClassInfo<TDropDownBoxEh, TPersistent>("TDropDownBoxEh")
    .Property("Align", &TDropDownBoxEh::Align, &TDropDownBoxEh::SetAlign, daLeft)
    .Property("AutoDrop", &TDropDownBoxEh::AutoDrop, &TDropDownBoxEh::SetAutoDrop, false)
    .Property("Rows", &TDropDownBoxEh::Rows, &TDropDownBoxEh::SetRows, 7)
    .Property("Sizable", &TDropDownBoxEh::Sizable, &TDropDownBoxEh::SetSizable, false)
    .Property("Width", &TDropDownBoxEh::Width, &TDropDownBoxEh::SetWidth, 0);
  RegisterClassInfo<TCustomDBComboBoxEh, TCustomDBEditEh>("TCustomDBComboBoxEh");
  // LimitTextToListValues is stored only when it was set explicitly; otherwise loading would
  // freeze a derived value. Its flag need not be stored, since loading the property runs the
  // setter that turns the flag on.
  RegisterClassInfo<TDBComboBoxEh, TCustomDBComboBoxEh>("TDBComboBoxEh")
    .Property("CaseInsensitiveTextSearch", &TDBComboBoxEh::CaseInsensitiveTextSearch,
              &TDBComboBoxEh::SetCaseInsensitiveTextSearch, true)
    .Property("DropDownBox", &TDBComboBoxEh::DropDownBox, &TDBComboBoxEh::SetDropDownBox)
    .Property("Items", &TDBComboBoxEh::Items, &TDBComboBoxEh::SetItems)
    .Property("KeyItems", &TDBComboBoxEh::KeyItems, &TDBComboBoxEh::SetKeyItems)
    .Property("LimitTextToListValues", &TDBComboBoxEh::LimitTextToListValues,
              &TDBComboBoxEh::SetLimitTextToListValues)
    .Stored(&TDBComboBoxEh::LimitTextToListValuesStored)
    .Property("LimitTextToListValuesStored", &TDBComboBoxEh::LimitTextToListValuesStored,
              &TDBComboBoxEh::SetLimitTextToListValuesStored, false)
    .Stored(false)
    .Event("OnCloseUp", &TDBComboBoxEh::OnCloseUp)
    .Event("OnDropDown", &TDBComboBoxEh::OnDropDown)
    .Event("OnGetItemImageIndex", &TDBComboBoxEh::OnGetItemImageIndex)
    .Event("OnNotInList", &TDBComboBoxEh::OnNotInList);
  using P = TCustomDBEditEh;
  P::RegisterPublishedProperties(TDBComboBoxEh::StaticClass(), {P::ppTextEh, P::ppWordWrapEh, P::ppButtonEh});
  RegisterClasses({TDBComboBoxEh::StaticClass()});
}
