// FilterDropDownFormsEh.cpp: the filter drop-down form, its check list rows
// and the menu-like buttons.
#include "gridlib/tools/FilterDropDownFormsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Windows.h"

#include <algorithm>

namespace {

// Walks the owner chain, starting with the listbox itself, until it meets the form. The row
// handlers are shared objects with no link to a form, so each of their calls finds its form this
// way. The result is null for a listbox that no such form owns, and callers must check for that.
TFilterDropDownForm* FormOfList(TCustomListboxEh* Listbox)
{
  for (TComponent* O = Listbox; O; O = O->Owner())
    if (auto* F = dynamic_cast<TFilterDropDownForm*>(O))
      return F;
  return nullptr;
}

// The rows of the form's check list: the select-all row and the value rows;
// both draw a check box before their text and toggle on a click or Space.
class TDDFormFilterPopupListboxItemEh : public TCustomListboxItemEh {
public:
  bool GetDefaultFlag() override { return false; }
  void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State) override
  {
    TFilterDropDownForm* F = FormOfList(Listbox);
    TCanvas* C = Listbox->Canvas();
    // A row inside the range being dragged over is painted like a selected one, which previews the
    // rows that releasing the button will change.
    const bool Dragged = F && F->InDragRange(Index);
    const bool Selected = State.Contains(gdSelected) || Dragged;
    C->Brush()->SetColor(Selected ? clHighlight : Listbox->Color());
    C->Font()->SetColor(Selected ? clHighlightText : Listbox->Font()->Color());
    C->FillRect(Rect);
    Integer Check = 0;
    if (F)
      Check = CheckState(F, Index);
    // The box is at most 13 pixels and keeps a pixel free above and below in low rows. A row 18
    // high gets a 13 pixel box 2 below its top; a row 12 high gets a 10 pixel box 1 below its top.
    const Integer Box = std::min<Integer>(13, Rect.Height() - 2);
    const TRect B(Rect.Left + 2, Rect.Top + (Rect.Height() - Box) / 2, Rect.Left + 2 + Box,
                  Rect.Top + (Rect.Height() - Box) / 2 + Box);
    PaintButtonControlEh(C, B, clNone, bcsCheckboxEh, Dragged ? 1 : 0, true, false, true, Check);
    // The background is already filled, so the text is drawn with a clear brush to leave it
    // intact.
    C->Brush()->SetStyle(bsClear);
    String Text = Listbox->Items()->Strings(Index);
    // An empty value would show as a bare check box, so a caption from the language constants
    // stands in for it. Only the drawing changes; the stored string stays empty.
    if (Text.isEmpty())
      Text = GridLibLanguageConsts()->STFilterListItem_Empties();
    C->TextOut(B.Right + 4, Rect.Top + 1, Text);
  }
  void MouseDown(TCustomListboxEh* Listbox, Integer Index, TMouseButton Button, TShiftState, TPoint) override
  {
    TFilterDropDownForm* F = FormOfList(Listbox);
    if (!F || Button != mbLeft)
      return;
    // Both ends start on the same row, which InDragRange treats as no drag. Nothing is checked
    // until the button is released, when MouseUp chooses between a click and a drag.
    F->FPopupListboxDownIndex = Index;
    F->FPopupListboxDragHoverIndex = Index;
    Listbox->Invalidate();
  }
  void MouseMove(TCustomListboxEh* Listbox, Integer Index, TShiftState, TPoint) override
  {
    TFilterDropDownForm* F = FormOfList(Listbox);
    // A negative down index means that no press is pending. Skipping an unchanged row avoids a
    // repaint for each small movement.
    if (!F || F->FPopupListboxDownIndex < 0 || Index == F->FPopupListboxDragHoverIndex)
      return;
    F->FPopupListboxDragHoverIndex = Index;
    Listbox->Invalidate();
  }
  void MouseUp(TCustomListboxEh* Listbox, Integer Index, TMouseButton Button, TShiftState, TPoint) override
  {
    TFilterDropDownForm* F = FormOfList(Listbox);
    if (!F || Button != mbLeft)
      return;
    const Integer Down = F->FPopupListboxDownIndex;
    if (Down >= 0 && Index != Down) {
      // The release row becomes the end of the range, whatever row the last move reported. A press
      // on row 2 released on row 5 handles rows 2 to 5.
      F->FPopupListboxDragHoverIndex = Index;
      F->FinishDragChecking();
    } else {
      // Raised so that ExecuteRow toggles this row and keeps the other check marks; ExecuteRow
      // lowers it again once it has handled the row.
      F->FEnterNotClearData = true;
      F->ExecuteRow(Index);
    }
    // Reset only now, because FinishDragChecking reads both indexes. At -1, InDragRange reports no
    // range and MouseMove does nothing.
    F->FPopupListboxDownIndex = -1;
    F->FPopupListboxDragHoverIndex = -1;
    Listbox->Invalidate();
  }
  void KeyPress(TCustomListboxEh* Listbox, Integer Index, QChar& Key, TShiftState) override
  {
    TFilterDropDownForm* F = FormOfList(Listbox);
    if (!F || Key != QChar(u' '))
      return;
    F->FEnterNotClearData = true;
    F->ExecuteRow(Index);
    // Clearing the key marks the space as used.
    Key = QChar();
  }

protected:
  // Returns 0 for unchecked, 1 for checked and 2 for mixed, the value DrawItem hands to the check
  // box painter.
  virtual Integer CheckState(TFilterDropDownForm* F, Integer Index) = 0;
};

class TDDFormListboxItemEhSelectAll : public TDDFormFilterPopupListboxItemEh {
public:
  bool IsDataItem() override { return false; }

protected:
  Integer CheckState(TFilterDropDownForm* F, Integer) override
  {
    return F->FSelectAllState == cbChecked ? 1 : F->FSelectAllState == cbGrayed ? 2 : 0;
  }
};

class TDDFormListboxItemEhData : public TDDFormFilterPopupListboxItemEh {
public:
  bool IsDataItem() override { return true; }

protected:
  // Goes from the visible row to its base row and then to the check mark. With a search that
  // leaves only base rows 3 and 7, visible row 2 maps to base 7. Rows without a valid mapping draw
  // as unchecked.
  Integer CheckState(TFilterDropDownForm* F, Integer Index) override
  {
    if (Index < 0 || std::size_t(Index) >= F->FListRefCheckingState.size())
      return 0;
    const Integer Base = F->FListRefCheckingState[std::size_t(Index)];
    return Base >= 0 && std::size_t(Base) < F->FListValuesCheckingState.size() &&
                   F->FListValuesCheckingState[std::size_t(Base)]
               ? 1
               : 0;
  }
};

// One static object serves the select-all row of every form, so it must hold no state of its own.
// The lists only point to it and must not free it. DataItem follows the same rule.
TDDFormListboxItemEhSelectAll* SelectAllItem()
{
  static TDDFormListboxItemEhSelectAll Item;
  return &Item;
}

TDDFormListboxItemEhData* DataItem()
{
  static TDDFormListboxItemEhData Item;
  return &Item;
}

} // namespace

// ---------------------------------------------------------------------------
// TMenuButtonEh

TMenuButtonEh::TMenuButtonEh(TComponent* AOwner) : TCustomControl(AOwner) {}

void TMenuButtonEh::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // A separator or a disabled button never looks hot, matching Click, which runs no action for
  // either.
  const bool Hot = FMouseInControl && Enabled() && !IsLine();
  C->Brush()->SetColor(Hot ? clHighlight : Color());
  C->FillRect(R);
  if (IsLine()) {
    C->Pen()->SetColor(clBtnShadow);
    C->MoveTo(R.Left + FCaptionMargin, (R.Top + R.Bottom) / 2);
    C->LineTo(R.Right, (R.Top + R.Bottom) / 2);
    return;
  }
  C->Font()->Assign(Font());
  C->Font()->SetColor(Hot ? clHighlightText : Enabled() ? Font()->Color() : clGrayText);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(R.Left + FCaptionMargin, R.Top + (R.Height() - C->TextHeight(Caption())) / 2, Caption());
}

void TMenuButtonEh::Click()
{
  inherited::Click();
  if (Action && !IsLine() && Enabled())
    Action();
}

void TMenuButtonEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  FMouseInControl = true;
  Invalidate();
}

void TMenuButtonEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  FMouseInControl = false;
  Invalidate();
}

// ---------------------------------------------------------------------------
// TFilterDropDownForm

TFilterDropDownForm::TFilterDropDownForm(TComponent* AOwner)
    : TCustomDropDownFormEh(AOwner, 0), FBaseList(std::make_unique<TStringList>())
{
  SetClientWidth(273);
  SetClientHeight(320);
  SetKeyPreview(true);
  // Size grips at both sides; no close button, no sizing bar.
  SetFormElements({ddfeLeftGripEh, ddfeRightGripEh});
  FMenuItemHeight = GetSystemMetrics(SM_CYMENU) + 2;
  // The left margin equals the menu item height, which leaves a square space beside each item's
  // row.
  FLeftMargin = FMenuItemHeight;
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetAlign(alBottom);
  Panel1->SetHeight(41);
  Panel1->SetBevelOuter(bvNone);
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  bOk = new TButton(this);
  bOk->SetParent(Panel1);
  bOk->SetCaption(L->OKButtonEh());
  bOk->SetDefault(true);
  bOk->OnClick = [this](TObject* Sender) { bOkClick(Sender); };
  bCancel = new TButton(this);
  bCancel->SetParent(Panel1);
  bCancel->SetCaption(L->CancelButtonEh());
  bCancel->OnClick = [this](TObject* Sender) { bCancelClick(Sender); };
  FSearchEdit = new TDBEditEh(this);
  FSearchEdit->SetParent(this);
  FSearchEdit->SetFlat(true);
  FSearchEdit->OnChange = [this](TObject* Sender) { SearchChange(Sender); };
  // The form must own the list, since FormOfList finds the form through the owner chain.
  FFilterList = new TCustomListboxEh(this);
  FFilterList->SetParent(this);
  FFilterList->SetUseItemObjects(true);
  // Esc in the list or the search box cancels, as in the form itself.
  const TKeyEvent Escape = [this](TObject* Sender, Word& Key, TShiftState Shift) {
    CustomDropDownFormEhKeyDown(Sender, Key, Shift);
  };
  FFilterList->OnKeyDown = Escape;
  FSearchEdit->OnKeyDown = Escape;
  // During construction this runs this class's version even if a derived form overrides it;
  // InitForm calls it again later, when the override applies.
  RealignControls();
}

TFilterDropDownForm::~TFilterDropDownForm() = default;

void TFilterDropDownForm::RealignControls()
{
  const Integer W = ClientWidth();
  // With a client width of 273, OK spans 103 to 178 and Cancel 185 to 260, so both keep their
  // distance from the right edge.
  bOk->SetBounds(W - 170, 8, 75, 25);
  bCancel->SetBounds(W - 88, 8, 75, 25);
  // A search box that already has a positive top stays there, so a form that moved it down to make
  // room above keeps its layout. The list then fills what is left down to the button panel.
  const Integer Top = FSearchEdit->Top() > 0 ? FSearchEdit->Top() : 5;
  FSearchEdit->SetBounds(FLeftMargin, Top, std::max(W - FLeftMargin - 5, 10), FSearchEdit->Height());
  const Integer ListTop = FSearchEdit->Top() + FSearchEdit->Height() + 5;
  FFilterList->SetBounds(FLeftMargin, ListTop, std::max(W - FLeftMargin - 5, 10),
                         std::max(ClientHeight() - Panel1->Height() - ListTop, 10));
}

// Call this after filling the base list: it sizes the check marks to the values and clears them
// all. The -1 entries are placeholders until RebuildVisibleList maps the visible rows, so no row
// may be executed before that.
void TFilterDropDownForm::InitDataForBaseList()
{
  for (Integer I = 0; I < FBaseList->Count(); ++I)
    if (!FBaseList->Objects(I))
      FBaseList->SetObjects(I, DataItem());
  FListValuesCheckingState.assign(std::size_t(FBaseList->Count()), false);
  FListRefCheckingState.assign(std::size_t(FBaseList->Count()) + 1, -1);
}

// Refills the list with the select-all row and the values that contain the search text, ignoring
// case. Items and FListRefCheckingState must grow in step, because the row number indexes both.
// Check marks belong to base rows, so values filtered out keep theirs.
void TFilterDropDownForm::RebuildVisibleList()
{
  const String Search = FSearchEdit->Text();
  const String Upper = AnsiUpperCase(Search);
  TStrings* Items = FFilterList->Items();
  Items->BeginUpdate();
  Items->Clear();
  FListRefCheckingState.clear();
  Items->AddObject(GridLibLanguageConsts()->STFilterListItem_SelectAll(), SelectAllItem());
  FListRefCheckingState.push_back(-1);
  for (Integer I = 0; I < FBaseList->Count(); ++I) {
    const String Text = FBaseList->Strings(I);
    if (!Search.isEmpty() && !AnsiUpperCase(Text).contains(Upper))
      continue;
    Items->AddObject(Text, DataItem());
    FListRefCheckingState.push_back(I);
  }
  Items->EndUpdate();
  FFilterList->Invalidate();
}

// Counts only the visible value rows: 2 checked out of 5 gives the mixed state, whatever the
// hidden values hold.
void TFilterDropDownForm::UpdateSelectAllState()
{
  Integer Checked = 0, Rows = 0;
  for (std::size_t I = 1; I < FListRefCheckingState.size(); ++I) {
    const Integer Base = FListRefCheckingState[I];
    if (Base < 0 || std::size_t(Base) >= FListValuesCheckingState.size())
      continue;
    ++Rows;
    Checked += FListValuesCheckingState[std::size_t(Base)] ? 1 : 0;
  }
  // Zero is tested first, so a search that matches nothing gives unchecked rather than checked,
  // though both counts are then equal.
  FSelectAllState = Checked == 0 ? cbUnchecked : Checked == Rows ? cbChecked : cbGrayed;
}

void TFilterDropDownForm::ExecuteRow(Integer VisibleIndex)
{
  if (VisibleIndex < 0 || std::size_t(VisibleIndex) >= FListRefCheckingState.size())
    return;
  if (VisibleIndex == 0) {
    // Checked or mixed: everything shown goes off; else on.
    FSelectAllState = FSelectAllState == cbUnchecked ? cbChecked : cbUnchecked;
    // Only rows that pass the search are changed; hidden values keep their marks.
    for (std::size_t I = 1; I < FListRefCheckingState.size(); ++I)
      FListValuesCheckingState[std::size_t(FListRefCheckingState[I])] = FSelectAllState == cbChecked;
  } else {
    const Integer Base = FListRefCheckingState[std::size_t(VisibleIndex)];
    // Without the flag, choosing a value row makes it the sole checked value: every mark is
    // cleared, hidden ones included, and the toggle below then always turns this row on.
    if (!FEnterNotClearData)
      std::fill(FListValuesCheckingState.begin(), FListValuesCheckingState.end(), false);
    FListValuesCheckingState[std::size_t(Base)] = !FListValuesCheckingState[std::size_t(Base)];
    UpdateSelectAllState();
  }
  FEnterNotClearData = false;
  FFilterList->Invalidate();
}

bool TFilterDropDownForm::InDragRange(Integer VisibleIndex) const
{
  const Integer Down = FPopupListboxDownIndex;
  const Integer Hover = FPopupListboxDragHoverIndex;
  if (Down < 0 || Hover < 0 || Down == Hover)
    return false;
  return VisibleIndex >= std::min(Down, Hover) && VisibleIndex <= std::max(Down, Hover);
}

void TFilterDropDownForm::FinishDragChecking()
{
  const Integer Rows = Integer(FListRefCheckingState.size());
  const Integer Down = FPopupListboxDownIndex;
  // A release outside the rows, reported as -1, ends the range at row 0.
  const Integer Hover = std::clamp(FPopupListboxDragHoverIndex, 0, Rows - 1);
  if (Down < 0 || Down >= Rows)
    return;
  // The select-all row stands for its own state; the range counts from the
  // first value row.
  const bool Former = Down == 0 ? FSelectAllState == cbChecked
                                : FListValuesCheckingState[std::size_t(FListRefCheckingState[std::size_t(Down)])];
  // Former is read before this loop because the pressed row is itself in the range. Dragging from
  // an unchecked row 3 up to row 0 checks rows 1 to 3. From a mixed select-all row, Former is
  // false, so the range gets checked.
  for (Integer I = std::max(std::min(Down, Hover), 1); I <= std::max(Down, Hover); ++I) {
    const Integer Base = FListRefCheckingState[std::size_t(I)];
    if (Base >= 0 && std::size_t(Base) < FListValuesCheckingState.size())
      FListValuesCheckingState[std::size_t(Base)] = !Former;
  }
  UpdateSelectAllState();
  FFilterList->Invalidate();
}

// The flag keeps SearchChange from rebuilding the list while the text is cleared, so a caller that
// needs the full list must rebuild it itself.
void TFilterDropDownForm::ClearSearchText()
{
  FInternalChanging = true;
  FSearchEdit->SetText(String());
  FInternalChanging = false;
}

void TFilterDropDownForm::SearchChange(TObject* Sender)
{
  (void)Sender;
  if (FInternalChanging)
    return;
  RebuildVisibleList();
  UpdateSelectAllState();
}

void TFilterDropDownForm::Init()
{
  SetActiveControl(FFilterList);
  ClearSearchText();
}

void TFilterDropDownForm::InitForm(TComponent* Host, TDynVarsEh* DynParams)
{
  inherited::InitForm(Host, DynParams);
  // The extra pixel matches the one DrawItem leaves above the text.
  FFilterList->SetItemHeight(FFilterList->GetTextHeight() + 1);
  // The search is cleared before the rebuild so that the form opens with all values, and the
  // select-all state comes after it because it counts the rebuilt rows. The check marks themselves
  // are not reset here.
  ClearSearchText();
  RebuildVisibleList();
  UpdateSelectAllState();
  RealignControls();
  Init();
}

void TFilterDropDownForm::CustomDropDownFormEhKeyDown(TObject*, Word& Key, TShiftState Shift)
{
  if (Key == VK_ESCAPE && Shift.Empty()) {
    // Zeroing the key tells later handlers that Esc is used; KeyDown relies on it to skip the
    // inherited handling.
    Key = 0;
    bCancelClick(this);
  }
}

void TFilterDropDownForm::KeyDown(Word& Key, TShiftState Shift)
{
  CustomDropDownFormEhKeyDown(this, Key, Shift);
  if (Key != 0)
    inherited::KeyDown(Key, Shift);
}

void TFilterDropDownForm::bOkClick(TObject* Sender)
{
  (void)Sender;
  SetModalResult(mrOk);
  Close();
}

void TFilterDropDownForm::bCancelClick(TObject* Sender)
{
  (void)Sender;
  // The check marks changed so far are not rolled back, so the modal result is what tells a cancel
  // from an OK. It is set before Close so that it is in place while the form closes.
  SetModalResult(mrCancel);
  Close();
}
