// GridsEhInplaceEdit.cpp: the base grid's inplace editor and its hosting.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// TCustomGridEh: inplace editor hosting and focus.

bool TCustomGridEh::CanEditShow()
{
  // Focus is waived by goAlwaysShowEditorEh alone; the other conditions hold in both cases, so a
  // grid with goRowSelectEh never shows an editor.
  return FOptions.Contains(goEditingEh) && !FOptions.Contains(goRowSelectEh) && FEditorMode &&
         !ComponentState().Contains(csDesigning) && HandleAllocated() &&
         (FOptions.Contains(goAlwaysShowEditorEh) || IsActiveControl());
}

TInplaceEdit* TCustomGridEh::CreateEditor()
{
  return new TInplaceEdit(this);
}

// True means that this call built the editor. UpdateEdit takes that as its cue to load the current
// cell, whatever FInplaceCol and FInplaceRow hold.
bool TCustomGridEh::CreateEditorIfNone()
{
  if (FInplaceEdit)
    return false;
  FInplaceEdit = CreateEditor();
  FInplaceEdit->SetGrid(this);
  FInplaceEdit->SetParent(this);
  FInplaceEdit->SetAutoSelect(false);
  return true;
}

void TCustomGridEh::UpdateEdit()
{
  if (!CanEditShow()) {
    HideEdit();
    return;
  }
  bool Load = CreateEditorIfNone();
  // The editor still holds another cell. With (2,5) loaded and FCurCell at (3,5), HideEdit first
  // stores the text into (2,5), and only then does the load below replace it.
  if (!Load && !(FCurCell == TGridCoord(FInplaceCol, FInplaceRow))) {
    HideEdit();
    Load = true;
  }
  if (Load) {
    // The cell is recorded before the text is loaded, because UpdateText writes to this pair and a
    // change raised by the load must not reach the previous cell.
    FInplaceCol = FCurCell.X;
    FInplaceRow = FCurCell.Y;
    FInplaceEdit->UpdateContents();
    // A maximum length of -1, taken over from GetEditLimit, marks the cell as one whose text can't
    // be modified.
    FCanEditModify = FInplaceEdit->MaxLength() != -1;
    FInplaceEdit->SelectAll();
  }
  // The load above calls back into the grid for mask, text and limit, so the condition is tested
  // again before Move makes the editor visible. When nothing had to be loaded, this just
  // repositions the editor and keeps the typed text.
  if (CanEditShow())
    FInplaceEdit->Move(CellEditRect(FCurCell.X, FCurCell.Y));
}

void TCustomGridEh::UpdateText(bool)
{
  // The text goes to the cell it was loaded from, which may no longer be the current one. With -1
  // in either coordinate no cell is loaded and nothing is stored.
  if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGridEh::HideEdit()
{
  if (!FInplaceEdit)
    return;
  // The editor is let go even when storing its text raises.
  ScopeExit Release([this] {
    // The coordinates are cleared before Hide, so an UpdateText reached while the focus moves
    // stores nothing.
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->Hide();
  });
  // This runs while the coordinates still name the cell; the release above follows on leaving the
  // function. FEditorMode is left alone, so a later UpdateEdit can bring the editor back.
  UpdateText();
}

void TCustomGridEh::HideEditor()
{
  if (!FEditorMode)
    return;
  // The mode is dropped first, so an UpdateEdit reached while the text is stored finds CanEditShow
  // false and can't reopen the editor.
  FEditorMode = false;
  HideEdit();
}

void TCustomGridEh::ShowEditor()
{
  FEditorMode = true;
  UpdateEdit();
}

void TCustomGridEh::InvalidateEditor()
{
  // With the coordinates at -1 the HideEdit inside UpdateEdit stores nothing, so text not yet
  // stored is discarded and the cell is read afresh from the grid.
  FInplaceCol = -1;
  FInplaceRow = -1;
  UpdateEdit();
}

void TCustomGridEh::SetEditorMode(bool Value)
{
  if (!Value) {
    HideEditor();
    return;
  }
  // UpdateEdit selects the whole text after a load; the Deselect below undoes that, so an editor
  // opened through this setter starts without a selection.
  ShowEditor();
  if (FInplaceEdit)
    FInplaceEdit->Deselect();
}

void TCustomGridEh::ShowEditorChar(QChar Ch)
{
  // If this loads the cell, its whole text is selected when the character arrives, so typing
  // replaces the old content.
  ShowEditor();
  // Delivered now: keys typed next go straight to the editor and must not
  // overtake the one that opened it.
  if (FInplaceEdit && FInplaceEdit->Visible())
    FInplaceEdit->Perform(WM_CHAR, Ch.unicode(), 0);
}

// The caret stands at the text's start: a caret at 0 with nothing or
// everything selected.
static bool CaretAtTextStart(TInplaceEdit* E)
{
  const Integer Len = E->GetTextLen();
  return E->SelStart() == 0 && (E->SelLength() == 0 || E->SelLength() == Len);
}

static bool CaretAtTextEnd(TInplaceEdit* E)
{
  const Integer Len = E->GetTextLen();
  // For "abc" the end is a caret at 3 with no selection, or a selection from 0 of length 3. A
  // fully selected or empty text therefore counts as both start and end.
  return (E->SelStart() == Len && E->SelLength() == 0) || (E->SelStart() == 0 && E->SelLength() == Len);
}

// True hands the key to the grid: the core control's KeyDown passes it to GridKeyDown and then
// clears it.
bool TCustomGridEh::EditorKeyToGrid(Word Key, TShiftState Shift)
{
  const bool Ctrl = Shift.Contains(ssCtrl);
  const bool AlwaysShow = FOptions.Contains(goAlwaysShowEditorEh);
  switch (Key) {
  case VK_TAB: return !Shift.Contains(ssAlt);
  case VK_ESCAPE:
  case VK_PRIOR:
  case VK_NEXT:
  case VK_UP:
  case VK_DOWN: return true;
  // Shift+Insert and Ctrl+Insert stay with the editor as the usual paste and copy keys.
  case VK_INSERT: return !Shift.Contains(ssShift) && !Ctrl && !Shift.Contains(ssAlt);
  case VK_DELETE: return Ctrl;
  case VK_HOME:
  // Without goAlwaysShowEditorEh these keys move the caret within the text. With it they leave the
  // cell once the caret has no further to go, or at once with Ctrl.
  case VK_LEFT: return AlwaysShow && FInplaceEdit && (Ctrl || CaretAtTextStart(FInplaceEdit));
  case VK_END:
  case VK_RIGHT: return AlwaysShow && FInplaceEdit && (Ctrl || CaretAtTextEnd(FInplaceEdit));
  default: return false;
  }
}

void TCustomGridEh::InternalSetFocus(TWinControl* Control)
{
  // SetFocus delivers its focus messages before it returns, so the flag covers them all:
  // WMSetFocus, WMKillFocus, EditorFocusLeft and DoExit read it and don't treat the move as
  // entering or leaving the grid.
  FInternalFocusResetting = true;
  ScopeExit Restore([this] { FInternalFocusResetting = false; });
  ::SetFocus(Control->Handle());
}

static bool WindowWithin(HWND Wnd, TWinControl* Control)
{
  // A null window, as focus messages carry when no window of this thread is involved, counts as
  // outside.
  if (!Wnd || !Control || !Control->HandleAllocated())
    return false;
  return Wnd == Control->Handle() || IsChild(Control->Handle(), Wnd);
}

void TCustomGridEh::WMSetFocus(TMessage& Message)
{
  FFocused = true;
  inherited::WMSetFocus(Message);
  // Hide gives the focus back to the grid from its editor; running UpdateEdit then could reopen
  // the editor that is just being hidden.
  if (FInternalFocusResetting || WindowWithin(reinterpret_cast<HWND>(Message.WParam), FInplaceEdit))
    return;
  InvalidateGrid();
  UpdateEdit();
}

void TCustomGridEh::WMKillFocus(TMessage& Message)
{
  FFocused = false;
  inherited::WMKillFocus(Message);
  InvalidateGrid();
  if (FInternalFocusResetting || !FInplaceEdit)
    return;
  // Focus moving into the editor leaves it shown. Otherwise the text is stored and the editor
  // hidden, but FEditorMode stays set, so WMSetFocus can show it again.
  if (!WindowWithin(reinterpret_cast<HWND>(Message.WParam), FInplaceEdit))
    HideEdit();
}

// The form may record the editor itself as its focused control; the focus
// leaving the editor for a window outside the grid leaves the grid.
void TCustomGridEh::EditorFocusLeft(HWND FocusedWnd)
{
  if (FInternalFocusResetting || WindowWithin(FocusedWnd, this))
    return;
  InvalidateGrid();
  // Another control of the form takes the focus: the grid is left as if it
  // had held the focus itself, so its exit handling runs.
  if (TWinControl* To = FocusedWnd ? FindControl(FocusedWnd) : nullptr; To && GetParentForm(To) == GetParentForm(this)) {
    // Without goAlwaysShowEditorEh, DoExit itself ends the editor mode through HideEditor; with it
    // DoExit leaves the editor alone, hence the HideEdit that follows.
    DoExit();
    if (FOptions.Contains(goAlwaysShowEditorEh))
      HideEdit();
    return;
  }
  // Here the focus went to no control of this form, so DoExit isn't run. An always shown editor
  // keeps its mode and returns with the focus; otherwise the mode ends.
  if (!FOptions.Contains(goAlwaysShowEditorEh))
    HideEditor();
  else
    HideEdit();
}

void TCustomGridEh::DoExit()
{
  inherited::DoExit();
  // Moving the focus into its own editor is no exit.
  if (!FOptions.Contains(goAlwaysShowEditorEh) && !FInternalFocusResetting)
    HideEditor();
}

void TCustomGridEh::CMFontChanged(TMessage& Message)
{
  if (FInplaceEdit)
    FInplaceEdit->SetFont(Font());
  inherited::CMFontChanged(Message);
}

// ---------------------------------------------------------------------------
// TInplaceEdit

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomControl(AOwner)
{
  SetCtl3D(false);
  SetTabStop(false);
  SetDoubleBuffered(false);
  // The editor starts hidden and appears when InternalMove gives it a non-empty rectangle.
  TControl::SetVisible(false);
  // Called from a constructor, this runs TInplaceEdit's own version even if a derived class has
  // another. RemakeEditCoreControl repeats the creation once the object is complete.
  FEditCoreControl = CreateEditCoreControl();
  FEditCoreControl->SetParent(this);
  FEditCoreControl->SetParentColor(true);
  FEditCoreControl->SetVisible(true);
  SetColor(clWindow);
}

TInplaceEditCoreControl* TInplaceEdit::CreateEditCoreControl()
{
  return new TInplaceEditCoreControl(this);
}

void TInplaceEdit::RemakeEditCoreControl()
{
  delete FEditCoreControl;
  // Cleared so that no dangling pointer remains if the creation below raises.
  FEditCoreControl = nullptr;
  FEditCoreControl = CreateEditCoreControl();
  FEditCoreControl->SetParent(this);
  FEditCoreControl->SetParentColor(true);
  FEditCoreControl->SetVisible(true);
}

void TInplaceEdit::SetText(const String& Value)
{
  // The flag keeps WndProc from reporting this EN_CHANGE to the grid as a user's change.
  FInternalTextSetting = true;
  ScopeExit Restore([this] { FInternalTextSetting = false; });
  FEditCoreControl->SetText(Value);
}

void TInplaceEdit::Move(const TRect& Loc)
{
  InternalMove(Loc, true);
}

void TInplaceEdit::UpdateLoc(const TRect& Loc)
{
  InternalMove(Loc, false);
}

void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw)
{
  // A cell with no visible area, such as one with Left and Right both 50, hides the editor instead
  // of giving it empty bounds.
  if (Loc.Width() <= 0 || Loc.Height() <= 0) {
    Hide();
    return;
  }
  HandleNeeded();
  // An editor that was hidden is redrawn in full even when called through UpdateLoc.
  if (!Visible())
    Redraw = true;
  Invalidate();
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  TControl::SetVisible(true);
  if (Redraw)
    Invalidate();
  UpdateEditCoreControlBounds();
  if (!FGrid)
    return;
  // Moving the focus from the grid into the core control must not look like leaving the grid, or
  // WMKillFocus and DoExit would act on it.
  FGrid->FInternalFocusResetting = true;
  ScopeExit Restore([this] { FGrid->FInternalFocusResetting = false; });
  if (FGrid->Focused())
    FEditCoreControl->SetFocus();
}

void TInplaceEdit::Hide()
{
  if (!HandleAllocated() || !TControl::Visible())
    return;
  Invalidate();
  // Asked before hiding, since the answer may change once the control is invisible. The focus is
  // handed to the grid so that the keyboard stays with it.
  const bool HadFocus = Focused();
  TControl::SetVisible(false);
  if (HadFocus && FGrid && FGrid->HandleAllocated())
    ::SetFocus(FGrid->Handle());
}

bool TInplaceEdit::Visible()
{
  return HandleAllocated() && TControl::Visible();
}

bool TInplaceEdit::Focused()
{
  return WindowWithin(GetFocus(), this);
}

void TInplaceEdit::SetFocus()
{
  if (Visible())
    FEditCoreControl->SetFocus();
}

void TInplaceEdit::SetSel(Integer AStartPos, Integer ALength)
{
  // EM_SETSEL takes a start and an end, not a length: SetSel(2, 3) sends 2 and 5.
  FEditCoreControl->Perform(EM_SETSEL, WPARAM(AStartPos), LPARAM(AStartPos + ALength));
}

void TInplaceEdit::GetEditCoreControlRect(TRect& Rect)
{
  // Two pixels are left free at the left, top and right, none at the bottom: a 100 by 20 editor
  // gives its core control 96 by 18.
  Rect = TRect(2, 2, Width() - 2, Height());
}

void TInplaceEdit::UpdateEditCoreControlBounds()
{
  TRect R;
  GetEditCoreControlRect(R);
  FEditCoreControl->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TInplaceEdit::HandleCoreControlKey(TMessage& Message)
{
  switch (Message.Msg) {
  // A result of 1 means the key was used up here; the core control's WndProc then stops before its
  // own handling.
  case WM_KEYDOWN: Message.Result = DoKeyDown(Message) ? 1 : 0; break;
  case WM_KEYUP: Message.Result = DoKeyUp(Message) ? 1 : 0; break;
  case WM_CHAR: Message.Result = DoKeyPress(Message) ? 1 : 0; break;
  default: break;
  }
}

void TInplaceEdit::UpdateContents()
{
  FInternalTextSetting = true;
  ScopeExit Restore([this] { FInternalTextSetting = false; });
  FEditCoreControl->UpdateContents();
}

void TInplaceEdit::DblClick()
{
  if (FGrid)
    FGrid->GridDblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  return FGrid ? FGrid->GridDoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TInplaceEdit::WMGetDlgCode(TMessage& Message)
{
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (FGrid && FGrid->Options().Contains(goTabsEh))
    Message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_SETFOCUS:
    if (FEditCoreControl->HandleAllocated())
      ::SetFocus(FEditCoreControl->Handle());
    break;
  case WM_CHAR:
    // Characters sent to the outer window, as ShowEditorChar does, are passed on to the control
    // that holds the text.
    Message.Result = SendMessage(FEditCoreControl->Handle(), WM_CHAR, Message.WParam, Message.LParam);
    return;
  case CM_SHOWINGCHANGED: return;
  case WM_COMMAND:
    inherited::WndProc(Message);   // reflected: the core control's Change runs
    // The grid hears of the user's changes from its editor's window; the
    // editor's own setting of the text is none.
    if (HiWord(Message.WParam) == EN_CHANGE && !FInternalTextSetting && FGrid && FGrid->HandleAllocated() &&
        FEditCoreControl->HandleAllocated() && Message.LParam == LPARAM(FEditCoreControl->Handle()))
      SendMessage(FGrid->Handle(), WM_COMMAND, Message.WParam, LPARAM(Handle()));
    return;
  default: break;
  }
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TInplaceEditCoreControl

TInplaceEditCoreControl::TInplaceEditCoreControl(TInplaceEdit* AOwner)
    : TCustomMaskEdit(AOwner), FParentEdit(AOwner)
{
  SetBorderStyle(TBorderStyle::bsNone);
  SetTabStop(false);
}

TCustomGridEh* TInplaceEditCoreControl::Grid() const
{
  return FParentEdit ? FParentEdit->Grid() : nullptr;
}

void TInplaceEditCoreControl::Deselect()
{
  Perform(EM_SETSEL, 0, 0);
}

void TInplaceEditCoreControl::UpdateContents()
{
  TCustomGridEh* G = Grid();
  if (!G)
    return;
  // The mask first, so that the text is laid into it.
  SetEditMask(G->GetEditMask(G->Col(), G->Row()));
  SetText(G->GetEditText(G->Col(), G->Row()));
  // UpdateEdit reads this limit back right after the load to set FCanEditModify.
  SetMaxLength(G->GetEditLimit());
}

bool TInplaceEditCoreControl::EditCanModify()
{
  TCustomGridEh* G = Grid();
  return G ? G->CanEditModify() : true;
}

static bool IsKeyMessage(UINT Msg)
{
  return Msg == WM_KEYDOWN || Msg == WM_KEYUP || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN ||
         Msg == WM_SYSKEYUP || Msg == WM_SYSCHAR;
}

void TInplaceEditCoreControl::WndProc(TMessage& Message)
{
  if (IsKeyMessage(Message.Msg)) {
    FParentEdit->HandleCoreControlKey(Message);
    if (Message.Result != 0)
      return;
  }
  switch (Message.Msg) {
  case WM_SETFOCUS:
    // The grid stays its form's active control while its editor types.
    if (TCustomForm* Form = GetParentForm(this); Form && Grid()) {
      // If the form refuses the change, the message ends here. Otherwise it goes straight to
      // DefaultHandler, past the base class's own focus handling.
      if (!Form->SetFocusedControl(Grid()))
        return;
    }
    DefaultHandler(Message);
    return;
  case WM_LBUTTONDOWN: {
    // A first click that left its time here makes a quick second one a double click: with 1000
    // stored and this message at 1300, the difference of 300 lies below a double-click time of
    // 500. The time is then reset, so it serves one click only.
    const Integer Clicked = FParentEdit->ClickTime();
    if (Clicked != 0 && UINT(GetMessageTime() - Clicked) < GetDoubleClickTime())
      Message.Msg = WM_LBUTTONDBLCLK;
    FParentEdit->SetClickTime(0);
    break;
  }
  case WM_CUT:
  case WM_PASTE:
  case WM_CLEAR: {
    // These messages can arrive without a key press, for instance from a context menu, so the key
    // handlers' checks don't cover them.
    if (!FParentEdit->EditCanModify())
      return;
    bool Handled = false;
    if (Message.Msg == WM_CUT)
      Handled = FParentEdit->HandleCut(Message);
    else if (Message.Msg == WM_PASTE)
      Handled = FParentEdit->HandlePaste(Message);
    else
      Handled = FParentEdit->HandleClear(Message);
    if (Handled)
      return;
    break;
  }
  default: break;
  }
  inherited::WndProc(Message);
}

void TInplaceEditCoreControl::Change()
{
  inherited::Change();
  // Text loaded while the editor is hidden is not written back to the grid; changes in a showing
  // editor are stored one by one.
  if (TCustomGridEh* G = Grid(); G && Showing())
    G->UpdateText(true);
  FParentEdit->EditChanged();
}

void TInplaceEditCoreControl::KeyDown(Word& Key, TShiftState Shift)
{
  TCustomGridEh* G = Grid();
  if (!G) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  if (G->EditorKeyToGrid(Key, Shift)) {
    G->GridKeyDown(Key, Shift);
    Key = 0;
    return;
  }
  // Ctrl+Delete has already gone to the grid, so this drops the remaining Delete keys and
  // Shift+Insert in a cell that can't be modified.
  if (((Key == VK_INSERT && Shift == TShiftState{ssShift}) || Key == VK_DELETE) && !G->CanEditModify())
    Key = 0;
  if (Key == 'A' && Shift == TShiftState{ssCtrl})
    SelectAll();
  if (Key == VK_F2) {
    if (G->OnKeyDown && !RaiseEvent(this, G->OnKeyDown, G, Key, Shift))
      return;
    // The handler may have changed the key. F2 removes the selection only if it is still F2, and
    // in no case reaches the inherited handling.
    if (Key == VK_F2) {
      Deselect();
      Key = 0;
    }
    return;
  }
  if (Key == 0)
    return;
  if (G->OnKeyDown && !RaiseEvent(this, G->OnKeyDown, G, Key, Shift))
    return;
  if (Key != 0)
    inherited::KeyDown(Key, Shift);
}

void TInplaceEditCoreControl::KeyPress(QChar& Key)
{
  TCustomGridEh* G = Grid();
  if (!G) {
    inherited::KeyPress(Key);
    return;
  }
  G->GridKeyPress(Key);
  // Control characters up to 31, such as Backspace, skip the acceptance test; whether they may
  // modify the text is decided below.
  if (Key > QChar(31) && !G->CanEditAcceptKey(Key)) {
    Key = QChar();
    MessageBeep(0);
  }
  if (Key == QChar('\r')) {
    // Enter toggles the selection: a fully selected text is deselected, anything else becomes
    // fully selected. The key itself is used up.
    if (SelStart() == 0 && SelLength() == Integer(Text().size()))
      Deselect();
    else
      SelectAll();
    Key = QChar();
  }
  if (Key == QChar('\t') || Key == QChar(27))
    Key = QChar();
  // Backspace, Ctrl+V (22), Ctrl+X (24) and printable characters change the text. Ctrl+C (3) isn't
  // among them, so copying still works in a cell that can't be modified.
  const bool Modifying = Key == QChar('\b') || Key == QChar(22) || Key == QChar(24) || Key > QChar(31);
  if (Modifying && !G->CanEditModify())
    Key = QChar();
  if (!Key.isNull())
    inherited::KeyPress(Key);
}

void TInplaceEditCoreControl::KeyUp(Word& Key, TShiftState Shift)
{
  if (TCustomGridEh* G = Grid())
    G->GridKeyUp(Key, Shift);
}

bool TInplaceEditCoreControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  TCustomGridEh* G = Grid();
  return G ? G->GridDoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TInplaceEditCoreControl::DblClick()
{
  FParentEdit->DblClick();
}

void TInplaceEditCoreControl::WMGetDlgCode(TMessage& Message)
{
  inherited::WMGetDlgCode(Message);
  if (TCustomGridEh* G = Grid(); G && G->Options().Contains(goTabsEh))
    Message.Result |= DLGC_WANTTAB;
}

void TInplaceEditCoreControl::WMKillFocus(TMessage& Message)
{
  inherited::WMKillFocus(Message);
  // For WM_KILLFOCUS this is the window gaining the focus, or null; EditorFocusLeft uses it to
  // tell a move within the grid from leaving it.
  const HWND To = reinterpret_cast<HWND>(Message.WParam);
  FParentEdit->CoreControlKillFocus(To);
  if (TCustomGridEh* G = Grid())
    G->EditorFocusLeft(To);
}
