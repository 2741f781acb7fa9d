// PivotGridsEhFilterList.cpp: the items of a pivot field's filter list: key
// entries with check boxes, select all, apply and a separating line.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"

#include <algorithm>

namespace {

// The check box's side: the list's text height, at most a classic box.
Integer FilterCheckBoxSide(const TRect& Rect)
{
  // Two pixels of the height are left free, so a rectangle 20 high gets the full 13 and one 12
  // high gets a box of 10.
  return std::min<Integer>(13, Rect.Height() - 2);
}

// Tells key entries from select all, apply and the line by the type of the item object, so it
// holds wherever those entries stand in the list.
bool IsFilterDataEntry(TCustomListboxEh* Listbox, Integer Index)
{
  return dynamic_cast<TPopupListboxItemEhData*>(Listbox->ItemObject(Index)) != nullptr;
}

bool EntryChecked(TPivotFieldEh* Field, Integer Index)
{
  const std::vector<bool>& Checks = Field->ListValuesCheckingState();
  // The states may be fewer than the list's entries: an index past their end reads as unchecked.
  return Index >= 0 && Index < Integer(Checks.size()) && Checks[size_t(Index)];
}

void SetEntryChecked(TPivotFieldEh* Field, Integer Index, bool Value)
{
  std::vector<bool>& Checks = Field->ListValuesCheckingState();
  // The states grow on the first write past their end and the gap is filled with unchecked. A
  // negative index is not caught here, so Index must be a real list position.
  if (Index >= Integer(Checks.size()))
    Checks.resize(size_t(Index) + 1, false);
  Checks[size_t(Index)] = Value;
}

// The release over the pressed entry executes it: answers whether it did.
bool ReleaseOverPressedEntry(TPivotGridFilterPopupListboxItemEh* Item, TCustomListboxEh* Listbox, Integer Index,
                             TPivotFieldEh* Field, TPoint Pos, TShiftState Shift)
{
  // MouseDown stored this index. It is read before Execute, and the mark is dropped below whether
  // or not the entry ran, so one press can execute at most one entry.
  const bool Pressed = Field->PopupListboxDownIndex() == Index;
  if (Pressed) {
    Item->Execute(Listbox, Index, Pos, Shift);
    const Integer Under = Listbox->ItemAtPos(Pos, true);
    // Without a valid entry under the pointer the list's selection stays as it was.
    if (Under >= 0 && Under < Listbox->Count())
      Listbox->SetItemIndex(Under);
  }
  Field->SetPopupListboxDownIndex(-1);
  Listbox->InvalidateIndex(Index);
  return Pressed;
}

} // namespace

TPivotFieldEh* TPivotGridFilterPopupListboxItemEh::PivotFieldOf(TCustomListboxEh* Listbox)
{
  // The cast gives null for a missing list as well as for an owner without the filter interface,
  // and the callers then do without the field.
  auto* Owner = dynamic_cast<IPivotFilterListOwnerEh*>(Listbox ? Listbox->Owner() : nullptr);
  return Owner ? Owner->InTitleFilterPivotField() : nullptr;
}

void TPivotGridFilterPopupListboxItemEh::MouseDown(TCustomListboxEh* Listbox, Integer Index, TMouseButton,
                                                   TShiftState, TPoint)
{
  TPivotFieldEh* Field = PivotFieldOf(Listbox);
  if (!Field)
    return;
  // Pressing only records the entry and repaints it; the action waits for the release, which
  // compares its own index with this one.
  Field->SetPopupListboxDownIndex(Index);
  Listbox->InvalidateIndex(Index);
}

TRect TPivotGridFilterPopupListboxItemEh::CheckBoxRect(TCustomListboxEh* Listbox, const TRect& Rect)
{
  const Integer Side = FilterCheckBoxSide(Rect);
  (void)Listbox;
  // Centres the box vertically: in a rectangle 21 high the side is 13 and the top lies (21 - 13) /
  // 2 = 4 below the rectangle's top.
  const Integer Top = Rect.Top + (Rect.Height() - Side) / 2;
  return TRect(Rect.Left + 2, Top, Rect.Left + 2 + Side, Top + Side);
}

void TPivotGridFilterPopupListboxItemEh::DrawShiftedText(TCustomListboxEh* Listbox, Integer Index, TRect Rect,
                                                         TGridDrawState State)
{
  // The strip holds the box with 2 pixels on either side: a box of 13 moves the text by 17.
  const Integer Shift = FilterCheckBoxSide(Rect) + 4;
  // DefaultDrawItem gets the narrowed rectangle, so the strip left of it is filled here in the
  // row's own background, selected or not.
  Listbox->Canvas()->Brush()->SetColor(State.Contains(gdSelected) ? clHighlight : Listbox->Color());
  Listbox->Canvas()->FillRect(TRect(Rect.Left, Rect.Top, Rect.Left + Shift, Rect.Bottom));
  Rect.Left += Shift;
  Listbox->DefaultDrawItem(Index, Rect, State);
}

// ---------------------------------------------------------------------------
// Key entries.

bool TPopupListboxItemEhData::CloseOnExecute(TCustomListboxEh*, Integer)
{
  // The list stays open after an entry is toggled, so several keys can be checked in one go.
  return false;
}

void TPopupListboxItemEhData::DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State)
{
  // The text goes first: it fills the strip under the check box and would wipe out a box painted
  // earlier.
  DrawShiftedText(Listbox, Index, Rect, State);
  TPivotFieldEh* Field = PivotFieldOf(Listbox);
  auto* Popup = dynamic_cast<TPopupListboxEh*>(Listbox);
  // While a window of this thread holds the mouse capture, as during a press, no box is shown as
  // hot.
  const bool Hot = Popup && Popup->MouseIndex() == Index && !GetCapture();
  const bool Pressed = Field && Field->PopupListboxDownIndex() == Index;
  PaintButtonControlEh(Listbox->Canvas(), CheckBoxRect(Listbox, Rect), clNone, bcsCheckboxEh, Pressed ? 1 : 0, true,
                       Hot, true, Field && EntryChecked(Field, Index) ? 1 : 0);
}

void TPopupListboxItemEhData::MouseMove(TCustomListboxEh* Listbox, Integer Index, TShiftState, TPoint)
{
  TPivotFieldEh* Field = PivotFieldOf(Listbox);
  // Leaving the pressed entry cancels the press. Its index is needed for the repaint, so the mark
  // is reset after that, and coming back to the entry does not restore it.
  if (!Field || Field->PopupListboxDownIndex() < 0 || Field->PopupListboxDownIndex() == Index)
    return;
  Listbox->InvalidateIndex(Field->PopupListboxDownIndex());
  Field->SetPopupListboxDownIndex(-1);
}

void TPopupListboxItemEhData::MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox,
                                             TShiftState Shift, TMouseButton, TPoint Pos)
{
  IsCloseListbox = false;
  if (TPivotFieldEh* Field = PivotFieldOf(Listbox))
    ReleaseOverPressedEntry(this, Listbox, Index, Field, Pos, Shift);
}

void TPopupListboxItemEhData::Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint, TShiftState)
{
  TPivotFieldEh* Field = PivotFieldOf(Sender);
  if (!Field)
    return;
  // Toggles the state kept in the field and nothing more; the data is filtered when the apply
  // entry executes.
  SetEntryChecked(Field, ItemIndex, !EntryChecked(Field, ItemIndex));
  Sender->InvalidateIndex(ItemIndex);
}

// ---------------------------------------------------------------------------
// Select all, apply, the line.

void TPopupListboxItemEhSpec::DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State)
{
  TCanvas* C = Listbox->Canvas();
  // The line has no text or box: it is a silver stroke through the middle of the row.
  if (FType == ptFilterRowLine) {
    C->Brush()->SetColor(Listbox->Color());
    C->FillRect(Rect);
    C->Pen()->SetColor(clSilver);
    const Integer Y = (Rect.Top + Rect.Bottom) / 2;
    C->MoveTo(Rect.Left, Y);
    C->LineTo(Rect.Right, Y);
    return;
  }
  DrawShiftedText(Listbox, Index, Rect, State);
  if (FType == ptFilterSpecSelectAll)
    PaintButtonControlEh(C, CheckBoxRect(Listbox, Rect), clNone, bcsCheckboxEh, 0, true, false, true, 0);
}

void TPopupListboxItemEhSpec::MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox,
                                             TShiftState Shift, TMouseButton, TPoint Pos)
{
  IsCloseListbox = false;
  TPivotFieldEh* Field = PivotFieldOf(Listbox);
  if (!Field)
    return;
  switch (FType) {
  case ptFilterSpecSelectAll: {
    // One unchecked key entry is enough to make the click check them all: states 1, 0, 1 become 1,
    // 1, 1, and the next click clears all three.
    bool AllChecked = true;
    for (Integer I = 0; I < Listbox->Count(); ++I)
      if (IsFilterDataEntry(Listbox, I) && !EntryChecked(Field, I))
        AllChecked = false;
    for (Integer I = 0; I < Listbox->Count(); ++I)
      if (IsFilterDataEntry(Listbox, I))
        SetEntryChecked(Field, I, !AllChecked);
    Field->SetPopupListboxDownIndex(-1);
    Listbox->Invalidate();
    break;
  }
  case ptFilterApply:
    // The list closes when the press began on the apply entry too; a release that merely ends here
    // leaves it open.
    IsCloseListbox = ReleaseOverPressedEntry(this, Listbox, Index, Field, Pos, Shift);
    break;
  case ptFilterRowLine:
    Field->SetPopupListboxDownIndex(-1);
    break;
  }
}

void TPopupListboxItemEhSpec::Execute(TCustomListboxEh* Sender, Integer, TPoint, TShiftState)
{
  TPivotFieldEh* Field = PivotFieldOf(Sender);
  if (!Field || !Field->DataSource())
    return;
  // The data entries stand for the key states in their order.
  std::vector<bool> Checks;
  // States are kept by list position, special entries included, and are packed here to key
  // positions: with two special entries in front, positions 2 and 3 become 0 and 1.
  for (Integer I = 0; I < Sender->Count(); ++I)
    if (IsFilterDataEntry(Sender, I))
      Checks.push_back(EntryChecked(Field, I));
  // The field takes the new filter first, since SetDataFilter is what puts the filters to work on
  // the source.
  Field->UpdateFilterFromValuesCheckingState(Sender->Items(), Checks);
  Field->DataSource()->SetDataFilter();
}

TPopupListboxItemEhData* PivotFilterDataItemEh()
{
  // One shared item serves all key entries: the check and press states live in the field, not in
  // the item. Callers must not delete it.
  static TPopupListboxItemEhData Item;
  return &Item;
}

TPopupListboxItemEhSpec* PivotFilterSpecItemEh(TPopupListboxItemEhSpecType Type)
{
  // The array is indexed by the type's value, so its order has to follow the enumeration's.
  static TPopupListboxItemEhSpec Items[] = {TPopupListboxItemEhSpec(ptFilterSpecSelectAll),
                                            TPopupListboxItemEhSpec(ptFilterApply),
                                            TPopupListboxItemEhSpec(ptFilterRowLine)};
  return &Items[Type];
}
