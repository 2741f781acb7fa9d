// DBAxisGridsEhInplace.cpp: the axis grid's inplace editor: loading it for a
// cell, its geometry and edit buttons, keys and typed text, the clipboard and
// the image of the value.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/editors/CalculatorEh.h"
#include "gridlib/editors/DateTimeCalendarPickersEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Style groups.

bool IsListEditStyleEh(TEditStyle Style)
{
  switch (Style) {
  case esPickList: case esLookupDataList: case esDateCalendar: case esAltCalendar: case esAltPickList:
  case esAltLookupDataList: case esDataList: case esAltDataList: return true;
  default: return false;
  }
}

// Lookups and data lists share one group because both take their rows from a data set shown in the
// drop-down grid. The editor tests this before it touches FDataList or writes a key value taken
// from a list row.
bool IsLookupEditStyleEh(TEditStyle Style)
{
  return Style == esLookupDataList || Style == esAltLookupDataList || Style == esDataList || Style == esAltDataList;
}

// These are the styles served by FPickList; the alternate styles differ in name only as far as
// this group is concerned.
bool IsPickEditStyleEh(TEditStyle Style)
{
  return Style == esPickList || Style == esAltPickList;
}

bool IsCalendarEditStyleEh(TEditStyle Style)
{
  return Style == esDateCalendar || Style == esAltCalendar;
}

bool IsUpDownEditStyleEh(TEditStyle Style)
{
  return Style == esUpDown || Style == esAltUpDown;
}

static bool IsDateFieldType(TFieldType T)
{
  return T == ftDate || T == ftDateTime || T == ftTimeStamp;
}

// Counts ftTime as well, unlike IsDateFieldType. A time field therefore gets the calendar style
// from an alternate drop-down or a visible drop-down button, but not from the automatic choice at
// the end of AxisBarButtonEditStyleEh.
static bool IsDateOrTimeFieldType(TFieldType T)
{
  return IsDateFieldType(T) || T == ftTime;
}

static bool NamesDropDownForm(TAxisBarEh* Bar)
{
  TDropDownFormCallParamsEh* P = Bar->DropDownFormParams();
  return P && (P->DropDownForm() || !P->DropDownFormClassName().isEmpty());
}

// Settles the style in a fixed order of rank: an explicit button style first, then lookup, pick
// list, data list, and last the field's type. The first test that matches wins, so moving one
// changes which list a bar with several sources opens.
TEditStyle AxisBarButtonEditStyleEh(TAxisBarEh* AxisBar)
{
  const TCellButtonStyleEh Style = AxisBar->ButtonStyle();
  switch (Style) {
  case cbsEllipsis: return esEllipsis;
  case cbsUpDown: return esUpDown;
  case cbsAltUpDown: return esAltUpDown;
  case cbsNone: return esSimple;
  default: break;
  }
  // Picks the alternate member of each pair below; the ranking of the tests is the same for both.
  const bool Alt = Style == cbsAltDropDown;
  const TAxisBarEhType Type = AxisBar->GetBarType();
  if (AxisBar->LookupActiveEh())
    return Alt ? esAltLookupDataList : esLookupDataList;
  // A read-only pick list falls through to the tests below, while a lookup or a data list keeps
  // its style when read-only. With the automatic style, no date field and no drop-down form such a
  // pick list ends as esSimple.
  if ((Type == ctPickList || Type == ctKeyPickList) && !AxisBar->ReadOnly())
    return Alt ? esAltPickList : esPickList;
  if (Type == ctDataList)
    return Alt ? esAltDataList : esDataList;
  TField* F = AxisBar->Field();
  // The && binds tighter than the ?:, so a bar without a field takes the esAltDropDown side.
  if (Alt)
    return F && IsDateOrTimeFieldType(F->DataType()) ? esAltCalendar : esAltDropDown;
  // An explicit cbsDropDown is settled before the date test: a date field with it gets esDropDown,
  // and the calendar comes only with the styles that are left.
  if (Style == cbsDropDown)
    return esDropDown;
  // A time-only field has no calendar to pick from.
  if (F && IsDateFieldType(F->DataType()) && !AxisBar->ReadOnly())
    return esDateCalendar;
  return NamesDropDownForm(AxisBar) ? esDropDown : esSimple;
}

// The field of the list data set that typed text is matched against.
static String ListFieldOf(TAxisBarEh* Bar)
{
  return Bar->GetDropDownBoxListField();
}

// The key a list row gives: the list field's value for a data list, the
// lookup key fields' values for a lookup.
static Variant ListRowKey(TAxisBarEh* Bar, TDataSet* DS, const String& ListField)
{
  // Reads the current row of DS, so a caller must have located the row first and must not let a
  // filter or a move come in between.
  if (Bar->GetBarType() == ctDataList)
    return DS->FieldByName(ListField)->Value();
  return DS->FieldValues(Bar->LookupParams()->LookupKeyFieldNames());
}

// ---------------------------------------------------------------------------
// TDBAxisGridnplaceEditCoreControl

TDBAxisGridnplaceEditCoreControl::TDBAxisGridnplaceEditCoreControl(TDBAxisGridInplaceEdit* AOwner)
    : TInplaceEditCoreControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TDBAxisGridnplaceEditCoreControl::~TDBAxisGridnplaceEditCoreControl() = default;

// The cast is unchecked: the constructor accepts only a TDBAxisGridInplaceEdit, so a control of
// this class is not made for another kind of editor.
TDBAxisGridInplaceEdit* TDBAxisGridnplaceEditCoreControl::AxisEdit() const
{
  return static_cast<TDBAxisGridInplaceEdit*>(ParentEdit());
}

void TDBAxisGridnplaceEditCoreControl::WndProc(TMessage& Message)
{
  // A message taken here ends here: neither the inherited handling nor AfterKeyMessage sees it.
  // The drop-down list is asked before the MRU list.
  if (ListKeyMessage(Message) || MRUKeyMessage(Message))
    return;
  // The focused core control hears of a press elsewhere for its editor.
  if (Message.Msg == CM_CANCELMODE)
    AxisEdit()->CMCancelMode(Message);
  inherited::WndProc(Message);
  // Runs after the inherited handling, so that the key has already been applied and Text() is the
  // new text when the MRU list is opened or closed.
  if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN)
    AfterKeyMessage();
}

// An open list scrolls under the wheel, not the grid.
bool TDBAxisGridnplaceEditCoreControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  if (AxisEdit()->DroppedDown())
    return AxisEdit()->ActiveListMouseWheel(Shift, WheelDelta, MousePos);
  return inherited::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// A double click steps the value of a bar that asks so: back with Shift.
void TDBAxisGridnplaceEditCoreControl::DblClick()
{
  TAxisBarEh* Column = AxisEdit()->GetAxisBar();
  // GetKeyState returns a negative value while the key is down, hence the test for less than zero.
  // The inherited handler runs in either case.
  if (Column && Column->DblClickNextVal())
    Column->SetNextValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
  inherited::DblClick();
}

// A wrapped cell is edited in a window that wraps the text at its width.
void TDBAxisGridnplaceEditCoreControl::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // Window styles are fixed when the window is created. A change of WordWrap() takes effect only
  // through RecreateWnd, which UpdateContents calls.
  if (AxisEdit()->WordWrap())
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  else
    Params.Style |= ES_AUTOHSCROLL;
}

// Up and Down that stay inside wrapped text go to the window, which moves
// the caret between the lines; the grid does not see them.
void TDBAxisGridnplaceEditCoreControl::KeyDown(Word& Key, TShiftState Shift)
{
  if ((Key == VK_UP || Key == VK_DOWN) && AxisEdit()->LineKeyStaysInText(Key)) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  inherited::KeyDown(Key, Shift);
}

// The control of a list that takes the keys: a list box form's grid.
static TWinControl* KeyTargetOf(TWinControl* List)
{
  if (auto* Box = dynamic_cast<TPopupListboxFormEh*>(List))
    return Box->ListGrid();
  return List;
}

// List keys run before the editor's own key handling, for list and
// calculator styles only; while a list is open its moving keys go to it.
bool TDBAxisGridnplaceEditCoreControl::ListKeyMessage(TMessage& Message)
{
  // Returns true when the message is used up. ListKeyDown deals with opening and closing first;
  // what is left goes to the calculator or, if it is a moving key, to the open list.
  if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN && Message.Msg != WM_CHAR)
    return false;
  TDBAxisGridInplaceEdit* E = AxisEdit();
  TAxisBarEh* Column = E->GetAxisBar();
  // The same condition under which UpdateActiveList makes the calculator the active list. The two
  // must stay in step, or the calculator would open without getting its keys.
  const bool Calculator = (E->EditStyle() == esDropDown || E->EditStyle() == esAltDropDown) && Column &&
                          Column->Field() && IsNumericFieldTypeEh(Column->Field()->DataType());
  if (!IsListEditStyleEh(E->EditStyle()) && !Calculator)
    return false;
  const TShiftState Shift = KeyDataToShiftState(LongInt(Message.LParam));
  if (Message.Msg != WM_CHAR) {
    Word Key = Word(Message.WParam);
    E->ListKeyDown(Key, Shift);
    Message.WParam = Key;
    // ListKeyDown takes the key by reference and sets it to 0 when it has used it. A changed code
    // is written back to the message for the handlers that follow.
    if (Key == 0)
      return true;
  } else if (Message.WParam >= 32 && !E->ListVisible() && Column && Column->AutoDropDown()) {
    // Only characters from 32 up open the list, so Backspace (8), Enter (13) and Esc (27) do not.
    // The character itself is not used up here: for a list it goes on into the text, for a
    // calculator it is passed on below.
    E->DropDown();
  }
  // Read only now, because the steps above may have opened or closed the list.
  TWinControl* List = E->ActiveList();
  if (!E->ListVisible() || !List)
    return false;
  const WPARAM Code = Message.WParam;
  if (List == E->FPopupCalculator) {
    // A code means different things in the two kinds of message: 46 is a full stop in WM_CHAR but
    // VK_DELETE in WM_KEYDOWN. The calculator therefore gets the printable characters 32 to 126
    // from WM_CHAR only, and just Backspace, Enter and Esc as keys. Arrow keys stay with the
    // editor.
    const bool Typed = Message.Msg == WM_CHAR && (Code == 8 || Code == 13 || Code == 27 || (Code >= 32 && Code <= 126));
    const bool Keyed = Message.Msg != WM_CHAR && (Code == VK_BACK || Code == VK_RETURN || Code == VK_ESCAPE);
    if (!Typed && !Keyed)
      return false;
    List->Perform(Message.Msg, Message.WParam, Message.LParam);
    return true;
  }
  // Typed characters stay text: only keys move the list.
  if (Message.Msg == WM_CHAR)
    return false;
  // Home and End need Ctrl, and the vertical keys must come without Shift, so that plain Home or
  // Shift+Down still work on the text. Left and Right move the list only for a calendar; elsewhere
  // they move the caret.
  const bool Moves = ((Code == VK_PRIOR || Code == VK_NEXT || Code == VK_UP || Code == VK_DOWN) &&
                      !Shift.Contains(ssShift)) ||
                     ((Code == VK_HOME || Code == VK_END) && Shift.Contains(ssCtrl)) ||
                     ((Code == VK_LEFT || Code == VK_RIGHT) && IsCalendarEditStyleEh(E->EditStyle()));
  if (!Moves)
    return false;
  KeyTargetOf(List)->Perform(Message.Msg, Message.WParam, Message.LParam);
  // The list has moved by now, so the text can copy its new row. For a calendar this does nothing,
  // as TextFollowsList knows only lookup and pick lists.
  E->TextFollowsList();
  return true;
}

// While the most-recently-used list is open its moving keys go to it, and
// Enter or Esc closes it.
bool TDBAxisGridnplaceEditCoreControl::MRUKeyMessage(TMessage& Message)
{
  TDBAxisGridInplaceEdit* E = AxisEdit();
  TMRUListEh* MRU = E->MRUList();
  if (!MRU || !MRU->DroppedDown() || !E->FMRUListControl)
    return false;
  const WPARAM Code = Message.WParam;
  const TShiftState Shift = KeyDataToShiftState(LongInt(Message.LParam));
  // Enter and Esc are taken as characters, 13 accepting and 27 dropping the choice. Their key-down
  // messages match no test below and go on to the usual handling.
  if (Message.Msg == WM_CHAR && (Code == 13 || Code == 27)) {
    E->MRUListCloseUp(Code == 13);
    return true;
  }
  if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN && Message.Msg != WM_CHAR)
    return false;
  // The message kind matters: VK_DOWN is 40, which as a WM_CHAR is an opening bracket, and VK_UP
  // is 38, the ampersand. Without the test, typing these would move the list instead of entering
  // the text. The same holds for Home and End below.
  const bool Moves = Message.Msg == WM_KEYDOWN && !Shift.Contains(ssAlt) &&
                     (Code == VK_PRIOR || Code == VK_NEXT || Code == VK_UP || Code == VK_DOWN);
  const bool Ends = Message.Msg != WM_CHAR && (Code == VK_HOME || Code == VK_END) && Shift.Contains(ssCtrl);
  if (!Moves && !Ends)
    return false;
  KeyTargetOf(E->FMRUListControl)->Perform(Message.Msg, Message.WParam, Message.LParam);
  return true;
}

// Text the user changed opens, refilters or closes the MRU list.
void TDBAxisGridnplaceEditCoreControl::AfterKeyMessage()
{
  TDBAxisGridInplaceEdit* E = AxisEdit();
  TMRUListEh* MRU = E->MRUList();
  if (!E->FUserTextChanged || !MRU)
    return;
  // Cleared as soon as it is seen, so that one change of the text is acted on once and later keys
  // that change nothing do not reopen the list.
  E->FUserTextChanged = false;
  // With a mask an editor with nothing typed still holds the mask's literals and blanks. Emptiness
  // is therefore judged against the mask applied to an empty string, not against an empty string
  // itself.
  const String Empty = E->EditMask().isEmpty() ? String() : FormatMaskText(E->EditMask(), String());
  const String T = E->Text();
  if (T == Empty) {
    if (MRU->DroppedDown())
      E->MRUListCloseUp(false);
    return;
  }
  if (MRU->Active() && Showing() && !E->DroppedDown())
    E->MRUListDropDown();
}

// ---------------------------------------------------------------------------
// TDBAxisGridInplaceEdit

TDBAxisGridInplaceEdit::TDBAxisGridInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner)
{
  // While the base constructor runs, a virtual call cannot reach this class's
  // CreateEditCoreControl. The core control is remade here so that it is a
  // TDBAxisGridnplaceEditCoreControl, on which the list keys and the wrapping depend.
  RemakeEditCoreControl();
  // Created with the editor as its owner, which frees it; the destructor has nothing to do for it.
  FLookupSource = new TDataSource(this);
}

TDBAxisGridInplaceEdit::~TDBAxisGridInplaceEdit() = default;

// Null when there is no grid or when it is not an axis grid. Callers test for that before using
// it.
TCustomDBAxisGridEh* TDBAxisGridInplaceEdit::GetGrid() const
{
  return dynamic_cast<TCustomDBAxisGridEh*>(Grid());
}

// Looked up afresh on each call from the grid's selected index, so the answer changes with the
// selection. An index outside the bars, such as -1, gives null. Code that runs handlers should not
// assume that two calls return the same bar.
TAxisBarEh* TDBAxisGridInplaceEdit::GetAxisBar() const
{
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G || !G->AxisBars())
    return nullptr;
  const Integer Index = G->SelectedIndex();
  if (Index < 0 || Index >= G->AxisBars()->Count())
    return nullptr;
  return G->AxisBars()->AxisBar(Index);
}

// Changes the style alone. FActiveList still belongs to the old style until UpdateActiveList runs,
// which the callers of UpdateEffectiveEditStyle do next.
void TDBAxisGridInplaceEdit::SetEditStyle(TEditStyle Value)
{
  if (Value == FEditStyle)
    return;
  FEditStyle = Value;
  Invalidate();
}


// The first control of the strip stands for the bar's main button, because LayoutButtonsBox puts
// that button in slot 0. Null before the first layout.
static TEditButtonControlEh* MainButtonControl(TEditButtonsBoxEh* Box)
{
  if (!Box || Box->ButtonsCount() == 0)
    return nullptr;
  return Box->BtnCtlList().front().EditButtonControl;
}

bool TDBAxisGridInplaceEdit::MainButtonPressed() const
{
  TEditButtonControlEh* C = MainButtonControl(FButtonsBox);
  return C && C->AlwaysDown();
}

void TDBAxisGridInplaceEdit::SetMainButtonPressed(bool Value)
{
  if (TEditButtonControlEh* C = MainButtonControl(FButtonsBox))
    C->SetAlwaysDown(Value);
}

Integer TDBAxisGridInplaceEdit::FirstVisibleButtonIndex() const
{
  if (!FButtonsBox)
    return -1;
  const TEditButtonControlList& List = FButtonsBox->BtnCtlList();
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].EditButtonControl && List[I].EditButtonControl->Visible())
      return Integer(I);
  return -1;
}

// --- Loading the editor for a cell.

void TDBAxisGridInplaceEdit::UpdateContents()
{
  FFixedDownButton = -1;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!G || !Column) {
    inherited::UpdateContents();
    return;
  }
  // The order counts: the effective style starts from the button style, and the active list is
  // chosen by the effective style.
  UpdateEditButtonStyle(Column);
  UpdateEffectiveEditStyle(Column);
  UpdateActiveList(Column);
  SetFont(Column->Font());
  // Taken before the events run, so that a read-only state set by an event can be told from the
  // bar's own further down.
  const bool ReadOnlyBase = !Column->CanModify(false);

  // The handlers below may free the bar or the grid: the editor loads no
  // further then, and the grid puts it away with the bar.
  const THeld<TAxisBarEh> HeldBar(Column);
  const THeld<TCustomDBAxisGridEh> HeldGrid(G);
  const auto Lost = [&] { return HeldBar.Gone() || HeldGrid.Gone(); };
  TAxisColCellParamsEh* Params = G->ColCellParamsEh();
  Column->FillColCellParams(Params);
  Params->SetBackground(Column->Color());
  Params->SetFont(Font());
  Params->SetState(TGridDrawState{gdFocused});
  Params->SetText(Column->GetInplaceEditorText());
  Params->SetReadOnly(ReadOnlyBase);
  // A local copy, because GetCellParams changes the colour through a reference; it is put back
  // into Params afterwards. The bar's own event runs second, so it sees the grid's result and may
  // override it.
  TColor Background = Params->Background();
  G->GetCellParams(Column, Params->Font(), Background, Params->State());
  if (Lost())
    return;
  Params->SetBackground(Background);
  // The bar's event is not raised while the grid is still being loaded from its form; the values
  // gathered so far then stand.
  if (!G->ComponentState().Contains(csLoading))
    Column->GetColCellParams(true, Params);
  if (Lost())
    return;

  SetColor(Params->Background());
  FImageIndex = Params->ImageIndex();
  // A read-only state a cell event set is the editor's; otherwise the bar's
  // own, so that a previous cell's state never stays.
  FReadOnlyStored = Params->ReadOnly() != ReadOnlyBase;
  SetReadOnly(Params->ReadOnly());
  // The core control's window is multi-line exactly while the cell wraps.
  // The height of the cell it is loaded for: the grid places the editor
  // only after loading it, and a new editor has none yet.
  const Integer CellHeight = G->InplaceCol() >= 0 && G->InplaceRow() >= 0
                               ? G->CellEditRect(G->InplaceCol(), G->InplaceRow()).Height()
                               : Height();
  if (const bool Wrap = Column->CurLineWordWrap(CellHeight); Wrap != FWordWrap) {
    // Set before the window is recreated, since CreateParams asks WordWrap() for the new window's
    // styles.
    FWordWrap = Wrap;
    EditCoreControl()->RecreateWnd();
  }

  // The old cell's text goes before the mask changes, so that the new mask is not applied to a
  // value it was not meant for. The new text is set last, under its own mask.
  SetText(String());
  if (Lost())
    return;
  SetEditMask(Column->GetEditMask());
  SetText(Params->Text());
  if (Lost())
    return;
  SetMaxLength(G->GetEditLimit());
  FMRUList = Column->MRUList();
  // A button left pressed for the previous cell comes up for this one.
  SetMainButtonPressed(false);
}

// Keeps what the bar asks for apart from FEditStyle, the style in force. The two differ when this
// one is esSimple and a visible button supplies the style instead.
void TDBAxisGridInplaceEdit::UpdateEditButtonStyle(TAxisBarEh* Column)
{
  FEditButtonStyle = AxisBarButtonEditStyleEh(Column);
}

// The first visible button of the bar: its main button, then its others.
static TEditButtonEh* FirstVisibleEditButton(TAxisBarEh* Column)
{
  if (Column->EditButton()->Visible())
    return Column->EditButton();
  for (Integer I = 0; I < Column->EditButtons()->Count(); ++I)
    if (Column->EditButtons()->Items(I)->Visible())
      return Column->EditButtons()->Items(I);
  return nullptr;
}

static bool LookupCanDropDown(TAxisBarEh* Column, TCustomDBAxisGridEh* G)
{
  TField* F = Column->Field();
  TDataSet* DS = F ? F->DataSet() : nullptr;
  if (!DS)
    return false;
  // Key names are separated by semicolons and trimmed one by one: "A; B" means the fields A and B.
  // Empty names count for nothing, and a list without names refuses the drop-down.
  const QStringList Keys = Column->LookupParams()->KeyFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (Keys.isEmpty())
    return false;
  for (const String& K : Keys) {
    TField* KF = DS->FindField(K.trimmed());
    // One missing or fixed key field is enough to refuse, because a choice from the list has to
    // write the whole key.
    if (!KF || !KF->CanModify())
      return false;
  }
  return !Column->ReadOnly() && !G->ReadOnly() && G->DataLink()->Active() && !G->DataLink()->ReadOnly();
}

void TDBAxisGridInplaceEdit::UpdateEffectiveEditStyle(TAxisBarEh* Column)
{
  // Only esSimple leaves the decision to the buttons; any other style the bar derived stands,
  // whatever buttons are visible.
  if (FEditButtonStyle != esSimple) {
    SetEditStyle(FEditButtonStyle);
    return;
  }
  TEditButtonEh* B = FirstVisibleEditButton(Column);
  if (!B) {
    SetEditStyle(esSimple);
    return;
  }
  switch (B->Style()) {
  case ebsDropDownEh:
  case ebsAltDropDownEh: {
    TField* F = Column->Field();
    if (!F)
      return;
    if (Column->LookupIsSetUpEh()) {
      if (LookupCanDropDown(Column, GetGrid()))
        SetEditStyle(esLookupDataList);
      return;
    }
    // A pick list ranks above the field's type, and a read-only bar gets neither. A read-only date
    // field with a visible drop-down button therefore ends as esSimple.
    if (Column->HasPickList() && !Column->ReadOnly())
      SetEditStyle(esPickList);
    else if (IsDateOrTimeFieldType(F->DataType()) && !Column->ReadOnly())
      SetEditStyle(esDateCalendar);
    else
      SetEditStyle(esSimple);
    return;
  }
  case ebsEllipsisEh: SetEditStyle(esEllipsis); return;
  case ebsUpDownEh: SetEditStyle(esUpDown); return;
  case ebsAltUpDownEh: SetEditStyle(esAltUpDown); return;
  default: return;
  }
}

void TDBAxisGridInplaceEdit::UpdateActiveList(TAxisBarEh* Column)
{
  // Cleared first, so that styles with no list of their own, such as esEllipsis, do not keep the
  // previous cell's list. Users of FActiveList must allow for null.
  FActiveList = nullptr;
  if (IsPickEditStyleEh(FEditStyle)) {
    // Made when first needed and then kept for all later cells. What depends on the bar, such as
    // the image list below, has to be set on every call and not only here.
    if (!FPickList) {
      FPickList = new TPopupListboxFormEh(this);
      FPickList->SetVisible(false);
      FPickList->SetItemHeight(FPickList->GetTextHeight());
      FPickList->ListGrid()->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                Integer Y) { PickListMouseUp(Sender, Button, Shift, X, Y); };
    }
    FPickList->SetImageList(Column->ImageList());
    FActiveList = FPickList;
  } else if (IsCalendarEditStyleEh(FEditStyle)) {
    if (!FPopupMonthCalendar)
      FPopupMonthCalendar = CreatePopupOfClassEh<IPopupDateTimePickerEh, TPopupDateTimeCalendarFormEh>(
        GlobalGridLibManager()->PopupDateTimePickerClass(), this);
    FActiveList = FPopupMonthCalendar;
  } else if ((FEditStyle == esDropDown || FEditStyle == esAltDropDown) && Column->Field() &&
             IsNumericFieldTypeEh(Column->Field()->DataType())) {
    FActiveList = GetPopupCalculator();
  } else if (IsLookupEditStyleEh(FEditStyle)) {
    UseDataListBox(Column);
    FActiveList = FDataList;
  }
}

// The drop-down grid is the bar's: the editor only binds to it and watches
// for its end.
void TDBAxisGridInplaceEdit::UseDataListBox(TAxisBarEh* Column)
{
  TCustomForm* Box = Column->GetDataListBox();
  IPopupDataGridBoxEh* Grid = PopupDataGridBoxOf(Box);
  if (!Grid)
    return;
  if (Box != FDataList) {
    // Only the box in use is watched. The old one gives up its notification before the new one is
    // asked for, so that the end of a box no longer bound here does not concern the editor.
    if (FDataList)
      FDataList->RemoveFreeNotification(this);
    Box->SetVisible(false);
    Box->SetCtl3D(true);
    Grid->SetOnMouseCloseUp([this](TObject* Sender, bool Accept) { DataListCloseUp(Sender, Accept); });
    Box->FreeNotification(this);
    FDataList = Box;
  }
  // Set on every call, also for a box already bound, because the grid's setting may have changed
  // since.
  if (TCustomDBAxisGridEh* G = GetGrid())
    Grid->SetDrawMemoText(G->DrawMemoText());
}

// --- Geometry and the button strip.

TRect TDBAxisGridInplaceEdit::CalcEditRect()
{
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  const bool Flat = G && G->Flat();
  // In an editor 100 wide and 20 high, a flat grid gives top 1 and bottom 19, any other grid top 2
  // and bottom 20: 18 pixels of height in both cases. The left edge is replaced on the next line.
  TRect R(0, Flat ? 1 : 2, Width() - 2, Flat ? Height() - 1 : Height());
  R.Left = G && Column ? G->GetInplaceEditorTextLeft(Column) : 2;
  Canvas()->Font()->Assign(Font());
  const Integer H = Canvas()->TextHeight(QStringLiteral("Wg"));
  // Makes room for a full line of text a pixel at a time. With a flat height of 18 and a line of
  // 20, the top moves from 1 to 0, giving 19, and then the bottom from 19 to 20, giving 20. A line
  // of 17 moves neither.
  if (H - 1 >= R.Height())
    --R.Top;
  if (R.Height() < H && R.Bottom < Height())
    ++R.Bottom;
  if (!Column)
    return R;
  const bool RightToLeft = Column->UseRightToLeftAlignment();
  // Uses the strip's present width, so the strip must be laid out before this is asked. A hidden
  // strip takes no room.
  const Integer Buttons = FButtonsBox && FButtonsBox->Visible() ? FButtonsBox->Width() : 0;
  if (RightToLeft)
    R.Left += Buttons;
  else
    R.Right -= Buttons;
  if (Column->ImageList() && Column->ShowImageAndText()) {
    // The 5 pixels cover the 2 that Paint leaves outside the image and 3 between image and text: a
    // 16 pixel image takes 21 from the side it is drawn on.
    const Integer W = Column->ImageList()->Width() + 5;
    if (RightToLeft)
      R.Right -= W;
    else
      R.Left += W;
  }
  return R;
}

void TDBAxisGridInplaceEdit::GetEditCoreControlRect(TRect& Rect)
{
  Rect = CalcEditRect();
}

void TDBAxisGridInplaceEdit::UpdateEditCoreControlBounds()
{
  TAxisBarEh* Column = GetAxisBar();
  // The strip comes before the inherited call, because the rectangle of the core control is
  // measured against the strip's width.
  if (Column)
    LayoutButtonsBox(Column);
  inherited::UpdateEditCoreControlBounds();
  if (HandleAllocated())
    RemovePendingMessage(Handle(), WM_USER + 102);
  if (!Column)
    return;
  UpdateButtonsDefaultActions(Column);
  // The effective style may come from the first visible button, so a changed layout can change
  // both the style and the list that goes with it.
  UpdateEffectiveEditStyle(Column);
  UpdateActiveList(Column);
}

void TDBAxisGridInplaceEdit::LayoutButtonsBox(TAxisBarEh* Column)
{
  if (!FButtonsBox)
    FButtonsBox = CreateEditButtonsBoxEh(this, this);
  TCustomDBAxisGridEh* G = GetGrid();
  // All buttons are assigned between BeginLayout and EndLayout, and the width is read only after
  // the layout has ended.
  FButtonsBox->BeginLayout();
  FButtonsBox->SetButtonsCount(Column->EditButtons()->Count() + 1);
  FButtonsBox->SetFlat(G && G->Flat());
  FButtonsBox->SetMaxButtonHeight(Height());
  FButtonsBox->SetEditButton(0, Column->EditButton());
  for (Integer I = 0; I < Column->EditButtons()->Count(); ++I)
    FButtonsBox->SetEditButton(I + 1, Column->EditButtons()->Items(I));
  FButtonsBox->EndLayout();
  const Integer W = FButtonsBox->ButtonsWidth();
  // A strip without width is hidden, which makes CalcEditRect give its room back to the text.
  if (W < 1) {
    FButtonsBox->SetVisible(false);
    return;
  }
  const Integer X = Column->UseRightToLeftAlignment() ? 0 : Width() - W;
  FButtonsBox->SetBounds(X, 0, W, Height());
  FButtonsBox->SetVisible(true);
}

// At most one button carries the default action: the first without
// handlers of its own.
void TDBAxisGridInplaceEdit::UpdateButtonsDefaultActions(TAxisBarEh* Column)
{
  if (FButtonsBox) {
    FButtonsBox->SetBorderActive(true);
    FButtonsBox->UpdateEditButtonControlsState();
  }
  TAxisBarMainEditButtonEh* Main = Column->EditButton();
  bool Taken = false;
  TCustomDBAxisGridEh* G = GetGrid();
  (void)G;
  if (Main->Visible()) {
    // A handler on either event is enough to give up the default action, which then passes to the
    // next button that has none.
    Taken = !Main->OnClick && !Main->OnDown;
    Main->SetParentDefinedDefaultAction(Taken);
  } else {
    Main->SetParentDefinedDefaultAction(false);
  }
  // Each button is written, also with false, so that a default action given earlier does not
  // linger. If the main button has an OnClick and two others have no handlers, the first of the
  // two gets it and the second does not.
  for (Integer I = 0; I < Column->EditButtons()->Count(); ++I) {
    TEditButtonEh* B = Column->EditButtons()->Items(I);
    const bool Mine = !Taken && !B->OnClick && !B->OnDown;
    B->SetParentDefinedDefaultAction(Mine);
    Taken = Taken || Mine;
  }
}

void TDBAxisGridInplaceEdit::CreateEditButtonControl(TEditButtonControlEh*& Control)
{
  Control = NewEditButtonControlEh(this);
}

// --- Values.

void TDBAxisGridInplaceEdit::GetEditValue(Variant& Value)
{
  Value = Variant(Text());
}

void TDBAxisGridInplaceEdit::SetEditValue(const Variant& Value)
{
  SetText(VarToStr(Value));
  // Reads Text() back instead of passing Value on, so that the bar gets the text as the editor
  // holds it.
  if (TAxisBarEh* Column = GetAxisBar())
    Column->SetValueAsText(Text());
}

// Copies the list's row into the text only; the grid's edit values are not touched. A pick list
// with no row chosen (index below 0) leaves the text as it is.
void TDBAxisGridInplaceEdit::TextFollowsList()
{
  if (IsLookupEditStyleEh(FEditStyle) && FActiveList == FDataList) {
    if (IPopupDataGridBoxEh* Box = PopupDataGridBoxOf(FDataList))
      SetText(Box->SelectedItem());
  } else if (IsPickEditStyleEh(FEditStyle) && FActiveList == FPickList && FPickList->ItemIndex() >= 0) {
    const String Item = FPickList->Items()->Strings(FPickList->ItemIndex());
    if (Item != Text())
      SetText(Item);
  }
}

void TDBAxisGridInplaceEdit::TextChangedByUser()
{
  // Read and cleared by AfterKeyMessage once the key has been handled.
  FUserTextChanged = true;
  UpdateImageIndex();
}

void TDBAxisGridInplaceEdit::UpdateImageIndex()
{
  TAxisBarEh* Column = GetAxisBar();
  if (!Column || !Column->ImageList())
    return;
  // Starts from the present image, so a bar with neither a pick list nor a numeric field keeps it,
  // unless it is -1.
  Integer Index = FImageIndex;
  TField* F = Column->Field();
  if (!Column->HasPickList()) {
    if (F && IsNumericFieldTypeEh(F->DataType()))
      Index = FieldAsIntegerDefEh(F, -1);
  } else {
    // The position in the list is the image's index. With the entries Low and High, the text High
    // gives 1, while the half-typed Hig gives -1 and so falls back to NotInKeyListIndex.
    Index = Column->PickList()->IndexOf(Text());
  }
  if (Index == -1)
    Index = Column->NotInKeyListIndex();
  if (Index == FImageIndex)
    return;
  FImageIndex = Index;
  Invalidate();
}

void TDBAxisGridInplaceEdit::Paint()
{
  TAxisBarEh* Column = GetAxisBar();
  if (!Column || !Column->ImageList() || !Column->ShowImageAndText() || FImageIndex < 0 || !Visible())
    return;
  TCustomImageList* IL = Column->ImageList();
  // The image stays 2 pixels inside the edge where CalcEditRect reserved room, and is centred in
  // height: 20 pixels with a 16 pixel image start at 2.
  const Integer X = Column->UseRightToLeftAlignment() ? ClientWidth() - IL->Width() - 2 : 2;
  const Integer Y = (ClientHeight() - IL->Height()) / 2;
  IL->Draw(Canvas(), X, Y, FImageIndex);
}

TWinControl* TDBAxisGridInplaceEdit::GetPopupCalculator()
{
  if (!FPopupCalculator)
    FPopupCalculator = CreatePopupOfClassEh<IPopupCalculatorEh, TPopupCalculatorFormEh>(
      GlobalGridLibManager()->PopupCalculatorClass(), this);
  return FPopupCalculator;
}

bool TDBAxisGridInplaceEdit::ActiveListMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  if (!FActiveList)
    return false;
  // A nonzero reply from the list means that it took the wheel. The mouse position is not passed
  // on: the message carries 0 for it, and the bracketed part only marks the two parameters as used
  // and adds false.
  return FActiveList->Perform(CM_MOUSEWHEEL, WPARAM(WheelDelta), 0) != 0 ||
         (void(Shift), void(MousePos), false);
}

// Tells whether a message for this button still waits in the editor's queue. A null EditButton
// stands for the editor itself, which is how EditButtonDown asks.
bool TDBAxisGridInplaceEdit::IsButtonMessagePending(TEditButtonControlEh* ButtonControl, TEditButtonEh* EditButton)
{
  if (ButtonControl && ButtonControl->AlwaysDown())
    return false;
  if (!HandleAllocated())
    return false;
  TMsg Msg;
  // PM_NOREMOVE only looks: the message stays queued and is still delivered later. The window
  // handle and the target are then compared, so a message meant for another button does not count.
  if (!PeekMessage(Msg, Handle(), WM_USER, WM_USER, PM_NOREMOVE))
    return false;
  const LPARAM Target = EditButton ? LPARAM(EditButton) : LPARAM(this);
  return Msg.wParam == WPARAM(Handle()) && Msg.lParam == Target;
}

// --- Keys.

void TDBAxisGridInplaceEdit::WndProc(TMessage& Message)
{
  if (Message.Msg == CM_CANCELMODE)
    CMCancelMode(Message);
  inherited::WndProc(Message);
}

void TDBAxisGridInplaceEdit::DefaultHandler(TMessage& Message)
{
  inherited::DefaultHandler(Message);
}

// Whether the list of records the drop-down grid shows holds Text in its
// display field (any case); the list's row moves to it.
static bool ListHoldsTextEh(TAxisBarEh* Column, const String& Text)
{
  TDataSet* List = Column->GetDropDownListDataSet();
  const String Field = Column->GetDropDownBoxListField();
  return List && List->Active() && !Field.isEmpty() &&
         List->Locate(Field, Variant(Text), TLocateOptions{loCaseInsensitive});
}

// Called from the core control's ListKeyMessage before any other key handling. Setting Key to 0 is
// the sign that the key is used up; the editor's own KeyDown does not run for it then.
void TDBAxisGridInplaceEdit::ListKeyDown(Word& Key, TShiftState Shift)
{
  const bool Alt = Shift.Contains(ssAlt);
  // The calculator is left out because it deals with Enter and Esc itself: ListKeyMessage passes
  // them on to it.
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && FListVisible && !Alt && FActiveList != FPopupCalculator) {
    bool Accept = Key == VK_RETURN;
    // A typed text the list lacks is the column's OnNotInList to settle
    // when the data is written, not the row the list happens to show.
    TAxisBarEh* Column = GetAxisBar();
    if (Accept && FActiveList == FDataList && Column && Column->OnNotInList && !ListHoldsTextEh(Column, Text()))
      Accept = false;
    CloseUp(Accept);
    Key = 0;
    return;
  }
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && !FListVisible) {
    DropDown();
    // Ctrl+Enter also produces a line feed character after the key press. The flag makes KeyPress
    // drop it, so that opening the list does not break a line of wrapped text.
    FLineFeedSpent = true;
    Key = 0;
    return;
  }
  // Alt with Up or Down toggles the list. Closing this way accepts the current row, unlike Esc.
  if ((Key == VK_UP || Key == VK_DOWN) && Alt) {
    if (FListVisible)
      CloseUp(true);
    else
      DropDown();
    Key = 0;
  }
}

// These are the bars whose text must not be shortened freely, because it stands for a key or has
// to be an entry of the list. A pick list belongs here only when it is limited to its values.
static bool DeleteRuleApplies(TAxisBarEh* Column)
{
  const TAxisBarEhType T = Column->GetBarType();
  return T == ctLookupField || T == ctKeyPickList || (T == ctPickList && Column->LimitTextToListValues());
}

void TDBAxisGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift)
{
  // Each new key press starts without a spent line feed; only the Ctrl+Enter branch below or
  // ListKeyDown sets the flag.
  FLineFeedSpent = false;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!G || !Column) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  const TAxisBarEhType Type = Column->GetBarType();
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && (FEditStyle == esEllipsis || FEditStyle == esDropDown)) {
    // The line feed the press also queues is not text.
    if (EditCoreControl()->HandleAllocated())
      RemovePendingMessage(EditCoreControl()->Handle(), WM_CHAR);
    // The character may wait for either window, so both queues are cleared. The flag set below
    // covers one that still arrives.
    if (HandleAllocated())
      RemovePendingMessage(Handle(), WM_CHAR);
    FLineFeedSpent = true;
    G->EditButtonClick();
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && Shift.Empty() && DeleteRuleApplies(Column) && Column->CanModify(false)) {
    // An empty text counts as fully selected, since 0 equals 0.
    const bool AllSelected = SelStart() == 0 && SelLength() == GetTextLen();
    if (AllSelected && Column->CanModify(true)) {
      // Clearing the whole text is allowed because it empties the value: text and key go together.
      // The list then moves off its row and, if it is filtered, shows all rows again.
      if (IsLookupEditStyleEh(FEditStyle) && Column->LookupKeyFieldsCanModifyEh()) {
        G->DataLink()->Edit();
        G->DataLink()->Modified();
        G->SetEditKeyValue(Null);
        G->SetEditTextValue(String());
        SetText(String());
        ListFollowsEditText(Column);
        if (ListAutoFiltered(Column))
          ApplyListFilter(Column, String());
      } else if (IsPickEditStyleEh(FEditStyle) && Type == ctKeyPickList) {
        SetText(String());
        G->SetEditTextValue(String());
        G->SetEditKeyValue(Null);
      }
      Key = 0;
      return;
    }
    // Deleting a part would leave a text that is not in the list. Without an OnNotInList handler
    // to settle such a text the key is swallowed.
    if (!Column->OnNotInList) {
      Key = 0;
      return;
    }
    if (Column->CanModify(true)) {
      const Integer Caret = SelStart();
      String T = Text();
      T.remove(SelStart(), SelLength());
      SetText(T);
      SetSel(Caret, 0);
      EditTextToKeyValue();
      ListFollowsEditText(Column);
    }
    return;
  }
  if (Key == VK_BACK && (Type == ctPickList || Type == ctLookupField || Type == ctKeyPickList || Type == ctDataList)) {
    if (Column->LimitTextToListValues()) {
      // Only the caret moves: the text stays one of the list's.
      SetSel(std::max(SelStart() - 1, 0), 0);
      Key = 0;
      return;
    }
    // A pick list bar that is not limited keeps the window's own Backspace. For the other types
    // the text and its key have to change together, so the deletion is done here.
    if (Type != ctPickList && Column->CanModify(true)) {
      G->DataLink()->Edit();
      Integer Caret = SelStart();
      String T = Text();
      // Drops the selection and then one character before it. After typing Ber and having it
      // completed to Berlin with "lin" selected, Backspace removes "lin" and the r: Be is left
      // with the caret at 2. At the start of the text only the selection goes.
      T.remove(Caret, SelLength());
      if (Caret > 0) {
        T.remove(Caret - 1, 1);
        --Caret;
      }
      SetText(T);
      SetSel(Caret, 0);
      EditTextToKeyValue();
      ListFollowsEditText(Column);
      Key = 0;
      return;
    }
  }
  // The core control moves the caret between the lines; the grid stays.
  if (LineKeyStaysInText(Key))
    return;
  if (IsLookupEditStyleEh(FEditStyle) && SpecRowShortCut(Column, Key, Shift)) {
    Key = 0;
    return;
  }
  // Alt+Down is kept for opening the list, so a button's short cut cannot take it. A short cut of
  // 0 means none and matches no button.
  if (!Shift.Contains(ssAlt) || Key != VK_DOWN) {
    const TShortCut SC = ShortCut(Key, Shift);
    for (Integer I = 0; I < Column->EditButtons()->Count() && SC != 0; ++I) {
      TEditButtonEh* B = Column->EditButtons()->Items(I);
      if (!B->Visible() || B->ShortCut() != SC || !FButtonsBox || FButtonsBox->ButtonsCount() <= I + 1)
        continue;
      TEditButtonControlEh* C = FButtonsBox->BtnCtlList()[std::size_t(I + 1)].EditButtonControl;
      bool AutoRepeat = false, Handled = false;
      // The short cut plays a whole mouse click, press first and then click, so that handlers and
      // default actions run as they do for the mouse. Only the first matching visible button is
      // served.
      EditButtonDown(C, false, AutoRepeat, Handled);
      EditButtonClick(C);
      Key = 0;
      return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

// The special row's short cut puts the special value into the cell.
bool TDBAxisGridInplaceEdit::SpecRowShortCut(TAxisBarEh* Column, Word Key, TShiftState Shift)
{
  TSpecRowEh* SpecialRow = Column->DropDownSpecRow();
  if (!SpecialRow || !SpecialRow->Visible() || SpecialRow->ShortCut() == 0 ||
      SpecialRow->ShortCut() != ShortCut(Key, Shift) || !Column->CanModify(false))
    return false;
  TCustomDBAxisGridEh* G = GetGrid();
  // Returns true although nothing was changed: the short cut was recognised, so the key must not
  // go on to mean something else.
  if (!Column->CanModify(true))
    return true;
  // As a choice from the list: the record takes the value when it posts.
  G->DataLink()->Edit();
  if (G->DataLink()->Editing())
    G->DataLink()->Modified();
  // The cell shows the text of the row's first column, while the record gets its Value as the key.
  // The text is selected at the end, so the next character typed replaces it.
  SetText(SpecialRow->GetCellText(0));
  G->SetEditTextValue(Text());
  G->SetEditKeyValue(SpecialRow->Value());
  ListFollowsEditText(Column);
  SelectAll();
  return true;
}

// Up on the first line, Down on the last, or either over the whole text
// move the grid, when the grid always shows its editor. The lines are those
// the core control shows: typed breaks and wrapped lines alike.
bool TDBAxisGridInplaceEdit::LineKeyLeavesText(TCustomDBAxisGridEh* G, bool Up) const
{
  if (!G->Options().Contains(goAlwaysShowEditorEh))
    return false;
  const Integer Len = GetTextLen();
  if (SelStart() == 0 && SelLength() == Len)
    return true;
  TInplaceEditCoreControl* C = EditCoreControl();
  // Up is judged from the start of the selection and Down from its end, so a selection over
  // several lines leaves the text only when its outer edge is on the outer line.
  const Integer Caret = Up ? SelStart() : SelStart() + SelLength();
  const Integer Line = Integer(C->Perform(EM_LINEFROMCHAR, WPARAM(Caret), 0));
  return Up ? Line <= 0 : Line >= Integer(C->Perform(EM_GETLINECOUNT, 0, 0)) - 1;
}

bool TDBAxisGridInplaceEdit::LineKeyStaysInText(Word Key)
{
  // Text that is not wrapped has a single line, so the vertical keys are left to the grid.
  if ((Key != VK_UP && Key != VK_DOWN) || !FWordWrap)
    return false;
  TCustomDBAxisGridEh* G = GetGrid();
  return G && !LineKeyLeavesText(G, Key == VK_UP);
}

void TDBAxisGridInplaceEdit::KeyUp(Word& Key, TShiftState Shift)
{
  inherited::KeyUp(Key, Shift);
  if (Key == VK_CONTROL && IsLookupEditStyleEh(FEditStyle) && FDataList && FListVisible &&
      FActiveList == FDataList)
    if (IPopupDataGridBoxEh* Box = PopupDataGridBoxOf(FDataList))
      Box->GridKeyUp(Key, Shift);
}

void TDBAxisGridInplaceEdit::KeyPress(QChar& Key)
{
  TAxisBarEh* Column = GetAxisBar();
  if (!Column) {
    inherited::KeyPress(Key);
    return;
  }
  TField* F = Column->Field();
  // For a number both the comma and the full stop become the separator of FormatSettings. If that
  // is a comma, typing 1.5 enters 1,5.
  const bool Number = F && FieldReadsTextAsNumberEh(F);
  if (Number && (Key == QLatin1Char(',') || Key == QLatin1Char('.')))
    Key = FormatSettings.DecimalSeparator;
  // A digit of another script (full-width, Arabic-Indic) is the digit it
  // stands for: the number read from the text is the one typed.
  if (Number)
    Key = PlainDigitEh(Key);
  // ProcessTypedText may empty the string, either to refuse the character or because it has
  // already put the whole text in place. The key is cleared then, so that the window does not
  // insert it as well.
  FCharKeyStr = String(Key);
  ProcessTypedText(FCharKeyStr);
  if (FCharKeyStr.isEmpty())
    Key = QChar();
  // A line feed breaks the line of wrapped text only; the one of a Ctrl+Enter
  // that pressed a button or opened a list is spent.
  if (Key == QLatin1Char('\n') && (!FWordWrap || FLineFeedSpent))
    Key = QChar();
  FLineFeedSpent = false;
  inherited::KeyPress(Key);
  if (Key == QLatin1Char('\b') && Text().isEmpty() && FMRUList && FMRUList->Active() && Visible() && !FDroppedDown)
    MRUListDropDown();
}

// The parameter holds the typed character and hides the Text() method in here. Left as it is, the
// character goes into the window in the usual way; emptied, it is used up.
void TDBAxisGridInplaceEdit::ProcessTypedText(String& Text)
{
  // Control characters such as Tab (9) or Ctrl+C (3) are not text and pass untouched. Backspace is
  // the exception, because the lists have rules for it.
  if (Text.size() == 1 && Text[0] < QChar(32) && Text[0] != QLatin1Char('\b'))
    return;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!G || !Column)
    return;
  // A lookup that can be edited and has a list data set is served first; only other cells come to
  // the pick list below.
  if (IsLookupEditStyleEh(FEditStyle) && G->CanEditModifyData() && G->CanEditByAllowedOperations() &&
      Column->GetDropDownListDataSet()) {
    LookupTypedText(Column, Text);
    return;
  }
  const TAxisBarEhType Type = Column->GetBarType();
  if ((Type == ctPickList || Type == ctKeyPickList) && G->CanEditModifyData())
    PickListTypedText(Column, Text);
}

void TDBAxisGridInplaceEdit::SetTextWithTail(const String& NewText, Integer Caret)
{
  // The text after the caret is left selected, so the next character replaces the completed part:
  // Berlin with Caret 3 selects "lin". A caret past the end is cut back, so 8 becomes 6 and
  // nothing is selected.
  SetText(NewText);
  Caret = std::clamp(Caret, 0, Integer(NewText.size()));
  SetSel(Caret, Integer(NewText.size()) - Caret);
}

void TDBAxisGridInplaceEdit::LookupTypedText(TAxisBarEh* Column, String& Typed)
{
  TCustomDBAxisGridEh* G = GetGrid();
  const TAxisBarEhType Type = Column->GetBarType();
  if (Typed == QStringLiteral("\b")) {
    // The rows are narrowed by the text before the caret alone; the selected tail is only a
    // proposal.
    if (ListAutoFiltered(Column))
      ApplyListFilter(Column, Text().left(SelStart()));
    // KeyDown has already done the work of Backspace, moving the caret or removing the text. The
    // character that follows must not delete a second time.
    if (Type == ctPickList || Type == ctLookupField || Type == ctKeyPickList || Type == ctDataList)
      Typed.clear();
    return;
  }
  TDataSet* DS = Column->GetDropDownListDataSet();
  const String ListField = ListFieldOf(Column);
  // Whatever follows the caret is dropped from the search: with the caret after Be in Berlin,
  // typing x looks for Bex.
  const String Candidate = Text().left(SelStart()) + Typed;
  // From here on the text is set by this method or stays as it was; the window must not insert the
  // character itself, whichever way the method ends.
  Typed.clear();
  // An exact match of case is preferred; the search that ignores case is tried only when this one
  // fails and the bar allows it.
  bool Found = DS->Locate(ListField, Variant(Candidate), TLocateOptions{loPartialKey});
  if (!Found && Column->CaseInsensitiveTextSearch())
    Found = DS->Locate(ListField, Variant(Candidate), TLocateOptions{loPartialKey, loCaseInsensitive});
  if (!Found && Column->LimitTextToListValues()) {
    // The text stays one of the list's: the character is refused aloud.
    MessageBeep(MB_OK);
    return;
  }
  // Text and key are read while the data set still stands on the found row; the filter and the
  // edit below may move it. A text that was not found is kept as typed, with a null key.
  const String Display = Found ? DS->FieldByName(ListField)->AsString() : Candidate;
  const Variant Key = Found ? ListRowKey(Column, DS, ListField) : Null;
  G->DataLink()->Edit();
  if (!G->DataLink()->Editing())
    return;
  // The open list shows all rows while the key moves, then the rows of the
  // new text; its grid redraws once.
  const bool Filtered = ListAutoFiltered(Column);
  if (Filtered) {
    DS->DisableControls();
    ApplyListFilter(Column, String());
  }
  // Pairs with DisableControls on every way out, and only when it was called, so the count of
  // disabled controls stays even.
  ScopeExit Enable([DS, Filtered] {
    if (Filtered)
      DS->EnableControls();
  });
  G->DataLink()->Modified();
  // A found entry keeps its untyped rest selected. A text not in the list has nothing to complete,
  // and the caret goes to its end.
  SetTextWithTail(Display, Found ? Integer(Candidate.size()) : Integer(Display.size()));
  G->SetEditKeyValue(Key);
  G->SetEditTextValue(Text());
  ListFollowsEditText(Column);
  // Filters by what was typed and not by the completed text: after Ber has become Berlin, all rows
  // that match Ber stay in the list.
  if (Filtered)
    ApplyListFilter(Column, Text().left(SelStart()));
}

void TDBAxisGridInplaceEdit::PickListTypedText(TAxisBarEh* Column, String& Typed)
{
  TCustomDBAxisGridEh* G = GetGrid();
  const bool Limit = Column->LimitTextToListValues();
  if (Typed == QStringLiteral("\b")) {
    // A key pick list has its Backspace done in KeyDown, a limited one only moves the caret there.
    // A free pick list gets the character and deletes in the window.
    if (Limit || Column->GetBarType() == ctKeyPickList)
      Typed.clear();
    return;
  }
  const String Candidate = Text().left(SelStart()) + Typed;
  const Integer Index = Column->LocatePickList(Candidate, true);
  // A limited bar refuses the character. Otherwise it is left in Typed, and the window inserts it
  // as ordinary text.
  if (Index < 0) {
    if (Limit)
      Typed.clear();
    return;
  }
  Typed.clear();
  G->DataLink()->Edit();
  if (G->DataLink()->Editing())
    G->DataLink()->Modified();
  const String Entry = Column->PickList()->Strings(Index);
  SetTextWithTail(Entry, Integer(Candidate.size()));
  G->SetEditTextValue(Entry);
  // The key list can be shorter than the pick list, so an entry without a key leaves the edit key
  // as it was.
  if (Column->HasKeyList() && Index < Column->KeyList()->Count())
    G->SetEditKeyValue(Variant(Column->KeyList()->Strings(Index)));
  // The popup has items of its own, which need not match the bar's list at this moment, hence the
  // check of its count.
  if (FPickList && FPickList->Items()->Count() > Index)
    FPickList->SetItemIndex(Index);
}

void TDBAxisGridInplaceEdit::EditTextToKeyValue()
{
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!G || !Column || !Column->CanModify(true))
    return;
  G->SetEditTextValue(Text());
  // Null first, and a key only if the text is found in the lookup list. A text the list lacks is
  // thus not stored together with the key of the previous value.
  G->SetEditKeyValue(Null);
  if (!IsLookupEditStyleEh(FEditStyle))
    return;
  TDataSet* DS = Column->GetDropDownListDataSet();
  const String Display = Column->LookupDisplayFieldNameEh();
  if (!DS || Display.isEmpty())
    return;
  if (LocateLookupTextEh(DS, Display, Text()))
    G->SetEditKeyValue(DS->FieldValues(Column->LookupParams()->LookupKeyFieldNames()));
}

// Reads the grid's edit text and edit key, not the editor's text. Callers must store the new
// values with SetEditTextValue and SetEditKeyValue first, or the list moves to the old row.
void TDBAxisGridInplaceEdit::ListFollowsEditText(TAxisBarEh* Column)
{
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G)
    return;
  if (IsPickEditStyleEh(FEditStyle) && FPickList)
    FPickList->SetItemIndex(Column->LocatePickList(G->EditText(), false));
  else if (IsLookupEditStyleEh(FEditStyle))
    if (IPopupDataGridBoxEh* Box = PopupDataGridBoxOf(FDataList))
      Box->SetKeyValue(G->EditKeyValue());
}

// True only while the drop-down grid is open: a closed list is not filtered by typing.
bool TDBAxisGridInplaceEdit::ListAutoFiltered(TAxisBarEh* Column) const
{
  return FListVisible && FDataList && FActiveList == FDataList && Column->DropDownBox()->ListSourceAutoFilter();
}

void TDBAxisGridInplaceEdit::ApplyListFilter(TAxisBarEh* Column, const String& FilterText)
{
  // An empty filter text brings all rows back. Without a list data set there is nothing to do.
  if (TDataSet* DS = Column->GetDropDownListDataSet())
    Column->DropDownBoxApplyTextFilter(DS, ListFieldOf(Column), Column->DropDownBox()->ListSourceAutoFilterType(),
                                       FilterText);
}

// --- Edit buttons.

void TDBAxisGridInplaceEdit::StepValue(bool TopHalf)
{
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!G || !Column || !Column->CanModify(true))
    return;
  // Text typed but not yet written goes to the field first, so that the step starts from what the
  // user sees: with 5 stored and 10 typed, stepping up goes on from 10.
  if (Text() != Column->GetInplaceEditorText()) {
    G->SetEditTextValue(Text());
    G->UpdateData();
  }
  Column->StepUpDown(TopHalf ? 1 : 2);
}

void TDBAxisGridInplaceEdit::DefaultEditButtonAction(bool IsBottom, bool& Handled)
{
  if (IsUpDownEditStyleEh(FEditStyle)) {
    StepValue(!IsBottom);
    Handled = true;
    return;
  }
  // Leaves Handled false for a list that is already open, so that the click which ends this press
  // can close it in EditButtonClick.
  if (FDroppedDown)
    return;
  DropDown();
  Handled = FDroppedDown;
  // The click that ends the same press must not close the list just opened. EditButtonClick reads
  // the flag and clears it, so the next click closes the list.
  FNoClickCloseUp = true;
}

// The edit button a control of the strip stands for.
static TEditButtonEh* ButtonOfControl(TEditButtonsBoxEh* Box, TObject* Control, Integer* Index = nullptr)
{
  if (!Box)
    return nullptr;
  const TEditButtonControlList& List = Box->BtnCtlList();
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I].EditButtonControl == Control) {
      if (Index)
        *Index = Integer(I);
      return List[I].EditButton;
    }
  return nullptr;
}

void TDBAxisGridInplaceEdit::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)
{
  SetFocus();
  Handled = false;
  TEditButtonEh* B = ButtonOfControl(FButtonsBox, Sender);
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  if (!B || !G || !Column)
    return;
  if (B->OnDown && !RaiseEvent(this, B->OnDown, Sender, TopButton, AutoRepeat, Handled))
    return;
  auto* Control = static_cast<TEditButtonControlEh*>(Sender);
  // The press that closed this button's drop-down form is spent on that:
  // the form's end is still queued for the editor.
  if (!Handled && (IsButtonMessagePending(Control, nullptr) || TakeClosingPress())) {
    Handled = true;
    return;
  }
  // The steps are tried in order: the button's OnDown, its drop-down form, its menu, the editor's
  // default action and last the grid's. The first that sets Handled stops the rest.
  if (!Handled)
    CallEditButtonDropDownForm(B, Control, Handled);
  if (!Handled && B->DropdownMenu()) {
    PopupMenuUnderControl(B->DropdownMenu(), Control);
    Handled = true;
  }
  if (!Handled && B->DefaultAction())
    DefaultEditButtonAction(!TopButton, Handled);
  if (!Handled && FEditStyle != esEllipsis && B->DefaultAction())
    G->EditButtonDefaultAction(Column, this, nullptr, Column->EditButton(), MainButtonControl(FButtonsBox), TRect(),
                               true, Handled);
}

void TDBAxisGridInplaceEdit::EditButtonClick(TObject* Sender)
{
  TCustomDBAxisGridEh* G = GetGrid();
  Integer Index = -1;
  TEditButtonEh* B = ButtonOfControl(FButtonsBox, Sender, &Index);
  if (!G || !B)
    return;
  // Slot 0 is the main button, and only it raises the grid's own button event, and only for the
  // ellipsis and drop-down styles.
  if (Index == 0 && (FEditStyle == esEllipsis || FEditStyle == esDropDown || FEditStyle == esAltDropDown))
    G->EditButtonClick();
  bool Handled = false;
  B->Click(Sender, Handled);
  // Asked for after the click handlers have run, since they may have moved the grid to another bar
  // or left none.
  TAxisBarEh* Column = GetAxisBar();
  if (!Handled && Column && B->DefaultAction())
    G->EditButtonDefaultAction(Column, this, nullptr, B, static_cast<TEditButtonControlEh*>(Sender), TRect(), false,
                               Handled);
  // The second click on the button closes the list without accepting. The first visible button
  // counts too, because it plays the main button's part when that one is hidden.
  if (!Handled && FDroppedDown && !FNoClickCloseUp && (Index == 0 || Index == FirstVisibleButtonIndex()))
    CloseUp(false);
  FNoClickCloseUp = false;
}

// Dragging from the held main button into the open list picks there: the
// button lets the mouse go and the list receives the press.
void TDBAxisGridInplaceEdit::EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y)
{
  (void)Shift;
  auto* Button = dynamic_cast<TControl*>(Sender);
  // Mouse capture shows that the button is still held. Without it a plain move over the button
  // would count as a drag.
  if (!FListVisible || !FActiveList || !Button || !FButtonsBox || FButtonsBox->ButtonsCount() == 0 ||
      Button != FButtonsBox->BtnCtlList()[0].EditButtonControl || !Button->MouseCapture())
    return;
  const TPoint InList = FActiveList->ScreenToClient(Button->ClientToScreen(TPoint(X, Y)));
  IPopupDataGridBoxEh* Box = FActiveList == FDataList ? PopupDataGridBoxOf(FActiveList) : nullptr;
  // In the drop-down grid only the area of the rows takes the drag, so its other parts do not
  // start a choice.
  const TRect Area = Box ? Box->DataRect() : FActiveList->ClientRect();
  if (!PtInRect(Area, InList))
    return;
  // The press goes to the child control under the mouse, or to the list itself when there is none,
  // in that control's own coordinates.
  auto* Target = dynamic_cast<TWinControl*>(FActiveList->ControlAtPos(InList, false, true));
  if (!Target)
    Target = FActiveList;
  const TPoint At = Target->ScreenToClient(FActiveList->ClientToScreen(InList));
  // The button gives up the mouse before the list receives its press; in the other order the
  // cancel would come after the list had begun to track.
  Button->Perform(WM_CANCELMODE, 0, 0);
  Target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(Word(At.X), Word(At.Y)));
}

void TDBAxisGridInplaceEdit::EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                               Integer Y)
{
  (void)Button;
  (void)Shift;
  auto* C = dynamic_cast<TControl*>(Sender);
  // A release outside the button is not followed by a click, so the flag is cleared here. If it
  // stayed set, the next real click would fail to close the list.
  if (C && !PtInRect(C->ClientRect(), TPoint(X, Y)))
    FNoClickCloseUp = false;
}

void TDBAxisGridInplaceEdit::CallEditButtonDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* ButtonControl,
                                                        bool& Handled)
{
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  auto* P = EditButton ? dynamic_cast<TAxisBarDropDownFormCallParamsEh*>(EditButton->DropDownFormParams()) : nullptr;
  if (!G || !Column || !P)
    return;
  // The parameters belong to the button and outlast one call, so everything that depends on the
  // cell is filled in again before each form is shown.
  P->FEditButtonControl = ButtonControl;
  P->FDataLink = G->DataLink();
  P->FField = Column->Field();
  P->FOnGetActualDropDownFormProc = nullptr;
  P->FPlaceBox = nullptr;
  P->FEditControl = this;
  P->FEditControlScreenRect = TRect();
  // Every button's form is told when the cell may not change, not only the
  // main button's.
  if (!P->OnCheckDataIsReadOnly)
    P->OnCheckDataIsReadOnly = [Column](bool& ReadOnly) {
      // The bar is asked when the form checks, not when the button is pressed. The result is only
      // added: a state that is already read-only stays so.
      bool BarReadOnly = false;
      Column->GetInplaceEditorReadOnly(BarReadOnly);
      ReadOnly = ReadOnly || BarReadOnly;
    };
  P->CheckShowDropDownForm(Handled);
}

// --- Clipboard.

bool TDBAxisGridInplaceEdit::HandleCut(TMessage& Message)
{
  TAxisBarEh* Column = GetAxisBar();
  // Returning true without doing anything swallows the cut. In a limited bar only the whole text
  // may go: cutting "lin" out of Berlin would leave Ber, which the list need not hold.
  if (Column && Column->LimitTextToListValues() && !(SelStart() == 0 && SelLength() == GetTextLen()))
    return true;
  return inherited::HandleCut(Message);
}

bool TDBAxisGridInplaceEdit::HandleClear(TMessage& Message)
{
  // Clearing keeps the same all or nothing rule as cutting.
  return HandleCut(Message);
}

static bool IsFreeTextColumn(TAxisBarEh* Column)
{
  const TAxisBarEhType T = Column->GetBarType();
  // The text of these bars stands for a key, so it is matched against the list even when other
  // values are allowed.
  if (T == ctLookupField || T == ctKeyPickList)
    return false;
  return !((T == ctPickList || T == ctDataList) && Column->LimitTextToListValues());
}

bool TDBAxisGridInplaceEdit::HandlePaste(TMessage& Message)
{
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Column = GetAxisBar();
  // A cell that may not change swallows the paste; true means that the message is dealt with.
  if (!G || !Column || !G->CanEditByAllowedOperations() || !Column->CanModify(false))
    return true;
  if (IsFreeTextColumn(Column)) {
    if (!EditCanModify() || !Clipboard()->HasFormat(CF_UNICODETEXT))
      return inherited::HandlePaste(Message);
    return PasteIntoFreeText(Column, Clipboard()->AsText());
  }
  if (!Clipboard()->HasFormat(CF_UNICODETEXT))
    return true;
  return PasteIntoList(Column, Clipboard()->AsText());
}

bool TDBAxisGridInplaceEdit::PasteIntoFreeText(TAxisBarEh* Column, const String& Clip)
{
  TCustomDBAxisGridEh* G = GetGrid();
  String Pasted = Column->GetAcceptableEditText(Clip);
  const String Old = Text();
  const Integer Start = SelStart();
  // The selection makes room for the paste. With MaxLength 10, an old text of 8 and 3 characters
  // selected, 10 - (8 - 3) = 5 pasted characters fit; a text already at the limit with no
  // selection takes none.
  const Integer Len = SelLength();
  // The text after the paste stays within MaxLength: the pasted part is cut.
  if (MaxLength() > 0)
    Pasted = Pasted.left(std::max(MaxLength() - (Integer(Old.size()) - Len), 0));
  const String NewText = Old.left(Start) + Pasted + Old.mid(Start + Len);
  G->DataLink()->Edit();
  // If the data set does not go into edit state, nothing has been changed yet and the paste is
  // dropped.
  if (!G->DataLink()->Editing())
    return true;
  G->DataLink()->Modified();
  SetText(NewText);
  // The caret ends behind the pasted part, and the scroll below brings it into view when the text
  // is longer than the cell.
  SetSel(Start + Integer(Pasted.size()), 0);
  G->SetEditTextValue(NewText);
  EditCoreControl()->Perform(EM_SCROLLCARET, 0, 0);
  return true;
}

bool TDBAxisGridInplaceEdit::PasteIntoList(TAxisBarEh* Column, const String& Clip)
{
  TCustomDBAxisGridEh* G = GetGrid();
  // Unlike a typed character, a paste keeps the text behind the selection: Berlin with "rl"
  // selected and x pasted is looked up as Bexin.
  const String Candidate = Text().left(SelStart()) + Clip + Text().mid(SelStart() + SelLength());
  const TAxisBarEhType Type = Column->GetBarType();
  TDataSet* DS = Column->GetDropDownListDataSet();
  if ((Type == ctLookupField || Type == ctDataList) && DS) {
    const String ListField = ListFieldOf(Column);
    bool Found = DS->Locate(ListField, Variant(Candidate), TLocateOptions{loPartialKey});
    if (!Found && Column->CaseInsensitiveTextSearch())
      Found = DS->Locate(ListField, Variant(Candidate), TLocateOptions{loPartialKey, loCaseInsensitive});
    // Refused before the data set is put into edit state, so a text that is not in the list does
    // not leave the record in edit.
    if (!Found && Column->LimitTextToListValues())
      return true;
    const String Display = Found ? DS->FieldByName(ListField)->AsString() : Candidate;
    const Variant Key = Found ? ListRowKey(Column, DS, ListField) : Null;
    G->DataLink()->Edit();
    if (!G->DataLink()->Editing())
      return true;
    G->DataLink()->Modified();
    // As with typing, the found entry is completed with its rest selected, and a free text puts
    // the caret at the end.
    SetTextWithTail(Display, Found ? Integer(Candidate.size()) : Integer(Display.size()));
    G->SetEditKeyValue(Key);
    G->SetEditTextValue(Text());
    return true;
  }
  const Integer Index = Column->LocatePickList(Candidate, true);
  const bool FromList = Index >= 0 && G->CanEditModifyData();
  // A limited bar takes only an entry of its list; other bars keep the pasted text as it is.
  if (!FromList && Column->LimitTextToListValues())
    return true;
  G->DataLink()->Edit();
  if (G->DataLink()->Editing())
    G->DataLink()->Modified();
  if (FromList)
    SetTextWithTail(Column->PickList()->Strings(Index), Integer(Candidate.size()));
  else
    SetText(Candidate);
  G->SetEditTextValue(Text());
  if (FromList && Column->HasKeyList() && Index < Column->KeyList()->Count())
    G->SetEditKeyValue(Variant(Column->KeyList()->Strings(Index)));
  return true;
}

TInplaceEditCoreControl* TDBAxisGridInplaceEdit::CreateEditCoreControl()
{
  return new TDBAxisGridnplaceEditCoreControl(this);
}

void TDBAxisGridInplaceEdit::Hide()
{
  // The list is closed without accepting before the editor goes, so that it does not stay open
  // over a grid with no editor and a half-made choice is not written.
  CloseUp(false);
  inherited::Hide();
}
